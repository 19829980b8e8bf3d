/*
 * Finds an installed font file for a Qt font, turns text into glyph ids and advances, and finally
 * produces the pieces a PDF needs to embed that font. face() or faceWith() picks the file through
 * fontconfig and the constructor opens it with HarfBuzz. While text is measured or encoded,
 * glyph() and lookup() cache each character's glyph and record it in m_used. subset(),
 * postScriptName(), widths() and toUnicode() are all built from m_used, so they have to be called
 * after the last text is encoded, or they would disagree with the page content.
 */
#include "engine/export/pdf/font.h"

#include <QFile>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace engine::pdf {

namespace {

// The faces fontconfig gives for the family, weight and style (as Qt's font database asks),
// best first; only TrueType and OpenType files, which can be embedded. With a character: only
// faces that have it.
std::vector<FontFace> faces(const QFont& f, char32_t character) {
    // The null configuration passed below is the process-wide one, so callers on several threads
    // take turns here.
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::vector<FontFace> out;
    FcPattern* p = FcPatternCreate();
    const QByteArray family = f.family().toUtf8();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(p, FC_WEIGHT, f.bold() ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, f.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcCharSet* wanted = nullptr;
    if (character) {
        wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, character);
        FcPatternAddCharSet(p, FC_CHARSET, wanted);
    }
    // Both substitutions must run before the sort: the first applies the configured aliases, the
    // second fills in defaults for what is still unset.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
    // The sort can rank far more faces than are useful, so at most four are kept, and with a
    // character the loop stops at the first match.
    for (int i = 0; set && i < set->nfont && out.size() < 4; ++i) {
        FcPattern* found = set->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(found, FC_FONTFORMAT, 0, &format) != FcResultMatch)
            continue;
        const QByteArray fmt(reinterpret_cast<const char*>(format));
        if (fmt != "TrueType" && fmt != "CFF")
            continue;
        if (character) {
            FcCharSet* has = nullptr;
            if (FcPatternGetCharSet(found, FC_CHARSET, 0, &has) != FcResultMatch ||
                !FcCharSetHasChar(has, character))
                continue;
        }
        FontFace m;
        // The string belongs to the font set destroyed below, so it is copied here.
        m.file = QString::fromUtf8(reinterpret_cast<const char*>(file));
        FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &m.weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &m.slant);
        // Weight and slant stay 0 when the pattern has none, which counts as light and upright. An
        // oblique face is not roman, so it satisfies a request for italic without artificial
        // slanting.
        m.fakeBold = f.bold() && m.weight < FC_WEIGHT_DEMIBOLD;
        m.fakeItalic = f.italic() && m.slant == FC_SLANT_ROMAN;
        out.push_back(m);
        if (character)
            break;
    }
    if (set)
        FcFontSetDestroy(set);
    if (wanted)
        FcCharSetDestroy(wanted);
    FcPatternDestroy(p);
    return out;
}

// Appends v with up to three decimals, dropping trailing zeros and then a bare point: 12.5 goes
// from 12.500 to 12.5, and 100 from 100.000 to 100.
void number(std::string& s, double v) {
    char b[32];
    int n = std::snprintf(b, sizeof b, "%.3f", v);
    while (n > 0 && b[n - 1] == '0')
        --n;
    if (n > 0 && b[n - 1] == '.')
        --n;
    s.append(b, size_t(n));
}

const char hexDigits[] = "0123456789ABCDEF";

// Four digits, high byte first, because a glyph id takes two bytes in the text: 0x1F gives 001F.
void hex4(std::string& s, unsigned v) {
    s += hexDigits[(v >> 12) & 15];
    s += hexDigits[(v >> 8) & 15];
    s += hexDigits[(v >> 4) & 15];
    s += hexDigits[v & 15];
}

} // namespace

// The DejaVu Sans query carries neither bold nor italic, so a face found that way is never flagged
// as fake bold or fake italic.
FontFace Font::face(const QFont& f) {
    std::vector<FontFace> found = faces(f, 0);
    if (found.empty())
        found = faces(QFont(QStringLiteral("DejaVu Sans")), 0);
    if (found.empty())
        throw std::runtime_error("no font to embed for " + f.family().toStdString());
    return found.front();
}

std::optional<FontFace> Font::faceWith(const QFont& f, char32_t c) {
    std::vector<FontFace> found = faces(f, c);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

Font::Font(const FontFace& m, const QFont& query, int resource)
    : m_resource(resource), m_query(query) {
    m_file = m.file;
    m_fakeBold = m.fakeBold;
    m_fakeItalic = m.fakeItalic;
    // A failure here throws before any HarfBuzz object is held, which matters because the
    // destructor does not run for a constructor that throws.
    m_blob = hb_blob_create_from_file_or_fail(QFile::encodeName(m_file).constData());
    if (!m_blob)
        throw std::runtime_error("cannot read the font file " + m_file.toStdString());
    m_face = hb_face_create(m_blob, unsigned(m.index));
    m_font = hb_font_create(m_face);
    // Every advance and metric is divided by this, so it must not be zero.
    m_upem = std::max(1u, hb_face_get_upem(m_face));
    // A missing table comes back as an empty blob, so the length tells CFF outlines from TrueType
    // ones.
    hb_blob_t* cff = hb_face_reference_table(m_face, HB_TAG('C', 'F', 'F', ' '));
    m_cff = hb_blob_get_length(cff) > 0;
    hb_blob_destroy(cff);
    // A new HarfBuzz font is scaled to its units per em, so positions arrive in font units: -150
    // at 2000 units per em becomes -0.075. Where the font has no such metric, the defaults from
    // the header stay.
    hb_position_t pos = 0;
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &pos))
        m_underlinePos = double(pos) / m_upem;
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &pos) && pos > 0)
        m_lineThickness = double(pos) / m_upem;
    // A negative advance marks a slot as not looked up yet. With the default of 0, glyph() would
    // take the slot as cached and return glyph 0.
    for (Glyph& g : m_latin)
        g.advance = -1;
}

Font::~Font() {
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

// The slow path of glyph(). Characters below 256 reach it once, since their slot in m_latin is
// filled here; the others are kept in m_cache. A character the font lacks is cached too, as glyph
// 0 with that glyph's advance. References returned stay valid, because neither store moves its
// elements.
const Glyph& Font::lookup(char32_t c) {
    if (c >= 256) {
        auto it = m_cache.find(c);
        if (it != m_cache.end())
            return it->second;
    }
    hb_codepoint_t gid = 0;
    // A no-break space draws as a space where the font has none of its own.
    if (!hb_font_get_nominal_glyph(m_font, c, &gid) &&
        !(c == 0xa0 && hb_font_get_nominal_glyph(m_font, ' ', &gid)))
        gid = 0;
    Glyph g;
    g.gid = quint16(gid);
    g.advance = hb_font_get_glyph_h_advance(m_font, gid) * 1000.0 / m_upem;
    // emplace keeps the first character seen for a glyph. If a space and a no-break space share
    // one glyph, copied text gives whichever came first.
    m_used.emplace(g.gid, c);
    if (c < 256)
        return m_latin[c] = g;
    return m_cache.emplace(c, g).first->second;
}

namespace {

// Calls f with each code point of s (surrogate pairs joined).
template <typename F> void forEachCodePoint(QStringView s, F&& f) {
    // U+1F600 is stored as D83D DE00 and gives one call, with i moved on twice. An unpaired
    // surrogate is passed through as it is.
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
        f(c);
    }
}

} // namespace

// Each code point adds exactly four hex digits, with 0000 for a character the font lacks, so the
// digits stay aligned with the two-byte codes.
double Font::encode(QStringView s, std::string& out) {
    double w = 0;
    forEachCodePoint(s, [&](char32_t c) {
        const Glyph& g = glyph(c);
        w += g.advance;
        hex4(out, g.gid);
    });
    return w;
}

// Measuring goes through glyph() as well, so text that is only measured still puts its glyphs into
// the subset.
double Font::width(QStringView s) {
    // Without tabs: Page::text places the parts between them.
    double w = 0;
    forEachCodePoint(s, [&](char32_t c) { w += glyph(c).advance; });
    return w;
}

double Font::ascent() const {
    hb_font_extents_t e{};
    hb_font_get_h_extents(m_font, &e);
    return e.ascender * 1000.0 / m_upem;
}

double Font::descent() const {
    hb_font_extents_t e{};
    hb_font_get_h_extents(m_font, &e);
    return e.descender * 1000.0 / m_upem;
}

std::string Font::subset() const {
    hb_subset_input_t* in = hb_subset_input_create_or_fail();
    if (!in)
        throw std::runtime_error("font subsetting failed");
    hb_set_t* glyphs = hb_subset_input_glyph_set(in);
    // Glyph 0 is drawn for missing characters, so it is kept even when m_used does not hold it.
    hb_set_add(glyphs, 0);
    for (const auto& [gid, c] : m_used)
        hb_set_add(glyphs, gid);
    // The glyph ids of the content streams stay; the layout and hinting tables readers do not
    // use for a CID font go.
    hb_subset_input_set_flags(in, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t* drop = hb_subset_input_set(in, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "DSIG", "LTSH",
                            "VDMX", "hdmx", "gasp", "PCLT", "vhea", "vmtx", "morx", "mort", "feat"})
        hb_set_add(drop, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    // A CID font's glyphs are chosen by glyph id: the character map and glyph names go too.
    for (const char* tag : {"cmap", "post"})
        hb_set_add(drop, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    hb_face_t* sub = hb_subset_or_fail(m_face, in);
    hb_subset_input_destroy(in);
    if (!sub)
        throw std::runtime_error("font subsetting failed for " + m_file.toStdString());
    hb_blob_t* b = hb_face_reference_blob(sub);
    unsigned len = 0;
    const char* data = hb_blob_get_data(b, &len);
    // The data is binary and belongs to the blob, so it is copied with its length before the blob
    // is released.
    std::string out(data, len);
    hb_blob_destroy(b);
    hb_face_destroy(sub);
    return out;
}

std::string Font::postScriptName() const {
    char name[128] = {};
    unsigned size = sizeof name;
    // The buffer starts zeroed, so a font without this name leaves it empty and the name "Font" is
    // used.
    hb_ot_name_get_utf8(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    std::string ps;
    // Spaces, non-ASCII bytes and PDF delimiters would break a name object, so they are dropped:
    // "Noto Sans#1" becomes "NotoSans1".
    for (const char* c = name; *c; ++c)
        if (*c > ' ' && *c < 127 && !std::strchr("()<>[]{}/%#", *c))
            ps += *c;
    if (ps.empty())
        ps = "Font";
    // The subset's tag: six capitals from the glyphs it holds.
    size_t h = 1469598103u + size_t(m_resource);
    // m_used is ordered, so the same glyphs and resource number give the same tag. The resource
    // number keeps two fonts with equal glyph sets from starting at the same hash.
    for (const auto& [gid, c] : m_used)
        h = (h ^ gid) * 1099511628211u;
    std::string tag;
    for (int i = 0; i < 6; ++i, h /= 26)
        tag += char('A' + h % 26);
    return tag + '+' + ps + (m_fakeBold ? ",Bold" : "") + (m_fakeItalic ? ",Italic" : "");
}

// Consecutive glyph ids share one bracketed run. Glyphs 3, 4 and 7 with widths 250, 500 and 600
// give [3[250 500]7[600]]. This relies on m_used being sorted by glyph id.
std::string Font::widths() const {
    std::string w = "[";
    quint16 next = 0;
    bool open = false;
    for (const auto& [gid, c] : m_used) {
        if (!open || gid != next) {
            if (open)
                w += ']';
            w += std::to_string(gid);
            w += '[';
            open = true;
        } else {
            w += ' ';
        }
        hb_codepoint_t g = gid;
        number(w, hb_font_get_glyph_h_advance(m_font, g) * 1000.0 / m_upem);
        next = quint16(gid + 1);
    }
    if (open)
        w += ']';
    w += ']';
    return w;
}

std::string Font::toUnicode() const {
    std::string m = "/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CIDSystemInfo"
                    "<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def/CMapName/Adobe-Identity-UCS"
                    " def/CMapType 2 def\n1 begincodespacerange<0000><FFFF>endcodespacerange\n";
    std::vector<std::pair<quint16, char32_t>> used;
    // Glyph 0 stands for any missing character, so mapping it to a single one would give wrong
    // text when copied.
    for (const auto& [gid, c] : m_used)
        if (gid != 0)
            used.emplace_back(gid, c);
    // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
    // and 50.
    for (size_t k = 0; k < used.size(); k += 100) {
        const size_t e = std::min(used.size(), k + 100);
        m += std::to_string(e - k) + " beginbfchar\n";
        for (size_t j = k; j < e; ++j) {
            m += '<';
            hex4(m, used[j].first);
            m += "><";
            const char32_t c = used[j].second;
            // The map's targets are UTF-16, so U+1F600 is written as D83DDE00.
            if (c > 0xffff) {
                hex4(m, QChar::highSurrogate(c));
                hex4(m, QChar::lowSurrogate(c));
            } else {
                hex4(m, unsigned(c));
            }
            m += ">\n";
        }
        m += "endbfchar\n";
    }
    m += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    return m;
}

std::string Font::descriptorEntries() const {
    hb_blob_t* head = hb_face_reference_table(m_face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned len = 0;
    const auto* h = reinterpret_cast<const unsigned char*>(hb_blob_get_data(head, &len));
    // Reads a big-endian signed value, so the bytes FF 38 give -200; past the end of a short table
    // it gives 0. Offsets 36 to 42 hold the box as xMin, yMin, xMax and yMax.
    auto s16 = [&](unsigned at) {
        return at + 1 < len ? int(qint16((h[at] << 8) | h[at + 1])) : 0;
    };
    const double k = 1000.0 / m_upem;
    std::string d = "/FontBBox[";
    number(d, s16(36) * k);
    d += ' ';
    number(d, s16(38) * k);
    d += ' ';
    number(d, s16(40) * k);
    d += ' ';
    number(d, s16(42) * k);
    d += ']';
    // h points into this blob, so it is released only after the last s16 call.
    hb_blob_destroy(head);
    const bool italic = m_fakeItalic || hb_style_get_value(m_font, HB_STYLE_TAG_ITALIC) > 0;
    // 32 marks the font as nonsymbolic and 64 as italic, so an italic face gets 96.
    d += "/Flags " + std::to_string(32 | (italic ? 64 : 0));
    d += "/ItalicAngle ";
    number(d, m_fakeItalic ? -12 : hb_style_get_value(m_font, HB_STYLE_TAG_SLANT_ANGLE));
    d += "/Ascent ";
    number(d, ascent());
    d += "/Descent ";
    number(d, descent());
    hb_position_t cap = 0;
    // ascent() is in thousandths of an em, so it is turned back into font units because k is
    // applied again below: 750 at 2000 units per em becomes 1500, then 750.
    if (!hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap))
        cap = hb_position_t(ascent() * m_upem / 1000.0);
    d += "/CapHeight ";
    number(d, cap * k);
    d += "/StemV 80";
    return d;
}

} // namespace engine::pdf
