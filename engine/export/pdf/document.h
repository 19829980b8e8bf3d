#pragma once
// A PDF writer: pages of content streams deflated with zlib, fonts embedded as subsets (HarfBuzz
// hb-subset) as CID fonts with widths and a ToUnicode map, JPEG pictures passed through and other
// pictures deflated, gradients as shadings, link annotations, document information in the Info
// dictionary and in XMP metadata, and PDF/A-2b on request. Pages are written out as they are
// finished, so memory stays bounded for long documents.
//
// Coordinates are page pixels at 96 dpi from the top left corner of the page, as the prepared
// pages have them.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QStringView>
#include <QTransform>

#include <memory>
#include <vector>

class QGradient;
class QIODevice;

namespace engine::pdf {

struct Metadata {
    QString title, author, subject, creator;
    // PDF/A-2b: the identification in the XMP metadata, an sRGB output intent, no transparency.
    bool pdfA = false;
    QString iccProfile;  // the sRGB profile; empty: the system's (icc-profiles-free)
    int compression = 6; // zlib level of content streams
};

// A font face of the document: one installed font file, found through fontconfig as Qt finds it.
class Font;
struct FontFace;

class Document;

// The content of one page under construction. Colours and line settings are kept until changed,
// and only changes are written.
class Page {
public:
    double width() const { return m_width; }
    double height() const { return m_height; }

    void save();
    void restore();
    void transform(const QTransform& m);

    void setFillColor(const QColor& c);
    void setStrokeColor(const QColor& c);
    void setLineWidth(double w);
    // Dash lengths in pixels; empty: solid. cap/join: 0 butt/miter, 1 round, 2 square/bevel.
    void setDash(const std::vector<double>& dashes, double phase = 0);
    void setLineCap(int cap);
    void setLineJoin(int join);
    // Colour, width, dashes, cap and join of a Qt pen (its opacity too).
    void setPen(const QPen& pen);
    // Opacity of fills and strokes (1 opaque); ignored for PDF/A, which has no transparency.
    void setOpacity(double fill, double stroke);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void closePath();
    void rect(const QRectF& r);
    void path(const QPainterPath& p);
    void fill(bool evenOdd = false);
    void stroke();
    void fillStroke(bool evenOdd = false);
    void clip(bool evenOdd = false); // intersects the clip with the path and ends the path

    // Draws s with its left end of the baseline at (x, y) in the fill colour; the width drawn.
    // Glyphs come from the font's own character map with the font's advances.
    double text(Font& font, double pixelSize, double x, double y, QStringView s);
    double textWidth(Font& font, double pixelSize, QStringView s);

    // A picture stretched over target. Encoded bytes: JPEG is passed through, anything else is
    // decoded and deflated. Equal pictures are stored once.
    void image(const QByteArray& encoded, const QRectF& target);
    void image(const QImage& image, const QRectF& target);
    // Paints the current clip with the gradient (its coordinates in the current user space).
    void gradient(const QGradient& g);
    // A link to uri over r (page pixels, the current transform applied).
    void link(const QRectF& r, const QString& uri);

private:
    friend class Document;
    struct State {
        QColor fill = Qt::black, stroke = Qt::black;
        double lineWidth = 1;
        int cap = 0, join = 0;
        std::vector<double> dash;
        double dashPhase = 0;
        double fillAlpha = 1, strokeAlpha = 1;
        QTransform matrix;
        int textFont = -1, textRender = 0; // the text state, saved and restored with the rest
        double textSize = 0;
    };
    Page(Document& doc, double width, double height);
    void number(double v);
    void colour(const QColor& c, bool stroke);
    void placeImage(int object, const QRectF& target);
    void endText();
    void selectFont(Font& font, double pixelSize);

    Document& m_doc;
    double m_width, m_height;
    std::string m_content;
    State m_state;
    std::vector<State> m_saved;
    bool m_inText = false;
    int m_lineItalic = -1; // the text line matrix: -1 none yet, else slanted or not
    double m_lineX = 0, m_lineY = 0;
    std::string m_hex;
    std::vector<int> m_fonts, m_images, m_states, m_shadings, m_annotations;
};

class Document {
public:
    // Writes to out (opened for writing) from the first page on.
    Document(QIODevice& out, const Metadata& meta);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The font Qt would use for f (family, weight, style); cached.
    Font& font(const QFont& f);
    // A face with the character c for text in font, which has not got it; null when none has.
    Font* fallback(Font& font, char32_t c);
    static double underlinePosition(Font& font); // below the baseline, in ems
    static double lineThickness(Font& font);     // in ems

    Page& beginPage(double width, double height);
    void endPage();
    // Fonts, page tree, information and the cross-reference table; false when out failed.
    bool finish();
    int pageCount() const;

private:
    friend class Page;
    Font& fontOf(const FontFace& face, const QFont& query);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace engine::pdf
