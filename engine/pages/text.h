#pragma once
// Fonts and text lines of memos. Templates name Windows fonts; they map to installed metric
// twins. Lines are broken with font metrics at the layout's own resolution (pixels at 96 dpi),
// never with those of an output device, so the same fonts always give the same pages.

#include "engine/template/model.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace engine {

// The installed family used for a font named in a template: the first installed family the
// program's font map (pages/fonts.map) names for it, else the font itself when installed, else
// the map's stand-in.
QString mapFontFamily(const QString& templateName);
// False for a font that is neither installed nor mapped to an installed family (a stand-in
// prints for it).
bool isFontProvided(const QString& templateName);
// How a font named in a template prints: in an installed family the font map names for it
// (Mapped), under its own name (Installed), or in the map's stand-in (StandIn); `family` is
// the family that prints. Cached per name.
struct FontAnswer {
    enum Kind { Mapped, Installed, StandIn } kind = StandIn;
    QString family;
};
FontAnswer fontAnswer(const QString& templateName);
// A font of pixel size |height| of the mapped family; cached.
const QFont& qtFont(const FontSpec& spec);
const QFontMetricsF& fontMetrics(const FontSpec& spec);
// The width Qt measures for text in the font: for Latin text from advances cached per
// character (where no ligature of the font can change them), else shaped by Qt.
double textWidth(const FontSpec& spec, QStringView text);

struct TextLines {
    QStringList lines;
    std::vector<double> widths;
    double lineHeight = 0; // font height plus line spacing
    double ascent = 0;
    double fontHeight = 0;
};

// How far a line may reach past a memo's inner width before the breaker breaks it: templates
// were laid out with Windows GDI metrics at 96 dpi, which for some fonts and sizes run up to
// about 2 % narrower than the metric twins measured here, so a text that fitted its memo there
// would otherwise wrap (and lose its second line in a memo sized to one). 3 px or 2 %,
// whichever is more; such a line reaches into the memo's gaps.
double fitTolerance(double width);

// Breaks text into the lines a memo of the given inner width prints (see fitTolerance).
TextLines breakText(const QString& text, const FontSpec& font, double width, bool wordWrap,
                    double lineSpacing);

// Memo text with HTML tags (AllowHTMLTags): <b>, <i>, <u>, <s>/<strike>, <font color=...
// size=...>, <br>, <sub>/<sup> (two thirds of the size, below or above the line) and the
// entities &lt; &gt; &amp; &quot; &nbsp;. A font size is an HTML size 1 to 7 (8, 10, 12, 14,
// 18, 24, 36 pt), one relative to 3 ("+2", "-1"), or points ("11", "11pt"; "15px" pixels).
// Anything else that looks like a tag stays as written.
struct RichText {
    QString text;                // without the tags
    std::vector<FontSpec> fonts; // fonts[0] is the memo's own font
    std::vector<double> rises;   // per font: how far its baseline is raised (px; sub < 0)
    std::vector<quint16> fontOf; // index into fonts per character of text
};
RichText parseHtmlTags(const QString& markup, const FontSpec& base);

struct RichLine {
    qsizetype from = 0, to = 0; // range of RichText::text
    double width = 0;
};
struct RichLines {
    std::vector<RichLine> lines;
    // of the largest font of the text (the memo's own at least)
    double lineHeight = 0, ascent = 0, fontHeight = 0;
};
// Breaks rich text like breakText, measuring each character in its own font.
RichLines breakRichText(const RichText& text, double width, bool wordWrap, double lineSpacing);
// Width of text[from, to).
double richWidth(const RichText& text, qsizetype from, qsizetype to);
// Calls f(fontIndex, run) for each run of one font in text[from, to), in order.
void forEachRun(const RichText& text, qsizetype from, qsizetype to,
                const std::function<void(quint16 font, const QString& run)>& f);

// Height a memo needs for the text (gaps and frame included).
double memoTextHeight(const TextLines& lines, double gapY, double frameWidth);

} // namespace engine
