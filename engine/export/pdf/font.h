#pragma once
// A font face of a PDF document: the installed file that fontconfig gives for a Qt font, its
// glyphs by character (cached), and at the end its subset embedded as a CID font.

#include <QFont>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace engine::pdf {

// An installed face file that fontconfig gave.
struct FontFace {
    QString file;
    int index = 0;
    int weight = 0, slant = 0;
    bool fakeBold = false, fakeItalic = false; // asked for but not in the file
};

struct Glyph {
    quint16 gid = 0;
    double advance = 0; // in thousandths of an em
};

class Font {
public:
    // The face fontconfig matches for f (DejaVu Sans when nothing matches); throws
    // std::runtime_error when there is none at all.
    static FontFace face(const QFont& f);
    // The best face for f that has the character c, if any (the fallback for a character the
    // font has not).
    static std::optional<FontFace> faceWith(const QFont& f, char32_t c);

    Font(const FontFace& face, const QFont& query, int resource);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int resource() const { return m_resource; }
    const QFont& query() const { return m_query; } // what the face was looked up for
    bool cff() const { return m_cff; }             // OpenType with CFF outlines
    const QString& file() const { return m_file; }
    // Bold or italic asked for but not in the file: drawn thicker or slanted.
    bool fakeBold() const { return m_fakeBold; }
    bool fakeItalic() const { return m_fakeItalic; }

    const Glyph& glyph(char32_t c) {
        if (c < 256 && m_latin[c].advance >= 0)
            return m_latin[c];
        return lookup(c);
    }
    // Hex glyph ids of s appended to out; the width in thousandths of an em.
    double encode(QStringView s, std::string& out);
    bool has(char32_t c) { return glyph(c).gid != 0; }
    double width(QStringView s);

    double ascent() const;  // thousandths of an em
    double descent() const; // negative
    double underlinePosition() const { return m_underlinePos; }
    double lineThickness() const { return m_lineThickness; }

    bool used() const { return !m_used.empty(); }
    // What the document writes of the font once all pages are done.
    std::string subset() const;            // the font program of the used glyphs
    std::string postScriptName() const;    // with the subset's tag
    std::string widths() const;            // the W array
    std::string toUnicode() const;         // the CMap
    std::string descriptorEntries() const; // Flags, FontBBox, ItalicAngle, Ascent, ...

private:
    const Glyph& lookup(char32_t c);

    int m_resource;
    QFont m_query;
    QString m_file;
    bool m_cff = false;
    bool m_fakeBold = false, m_fakeItalic = false;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    unsigned m_upem = 1000;
    double m_underlinePos = -0.1, m_lineThickness = 0.05;
    Glyph m_latin[256];
    std::unordered_map<char32_t, Glyph> m_cache;
    std::map<quint16, char32_t> m_used; // glyph -> the first character drawn with it
};

} // namespace engine::pdf
