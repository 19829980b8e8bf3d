#include "engine/pages/text.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <memory>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// The font map of the program (pages/fonts.map, built in as a resource).
struct FontMap {
    QHash<QString, QStringList> families; // by lower-case Windows name
    QStringList standIn;                  // for fonts neither installed nor named

    FontMap() {
        QFile f(u":/engine/fonts.map"_s);
        if (!f.open(QIODevice::ReadOnly))
            qCritical("The font map of the engine is missing");
        for (QString line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            if (line.startsWith(u"@folder ")) {
                QDir dir(line.mid(8).trimmed());
                for (const QString& file : dir.entryList({u"*.ttf"_s, u"*.TTF"_s}, QDir::Files))
                    QFontDatabase::addApplicationFont(dir.filePath(file));
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            QStringList list;
            for (const QString& family : line.mid(eq + 1).split(u','))
                list << family.trimmed();
            const QString key = line.left(eq).trimmed().toLower();
            if (key == u"*")
                standIn = list;
            else
                families.insert(key, list);
        }
        if (standIn.isEmpty())
            standIn = {u"Liberation Sans"_s, u"DejaVu Sans"_s};
    }
};

const FontMap& fontMap() {
    static const FontMap map;
    return map;
}

QString firstInstalled(const QStringList& families) {
    for (const QString& f : families)
        if (QFontDatabase::hasFamily(f))
            return f;
    return {};
}

} // namespace

QString mapFontFamily(const QString& name) {
    static QHash<QString, QString> cache;
    auto it = cache.constFind(name);
    if (it != cache.cend())
        return *it;
    const FontMap& map = fontMap();
    QString family = firstInstalled(map.families.value(name.trimmed().toLower()));
    if (family.isEmpty() && QFontDatabase::hasFamily(name))
        family = name;
    if (family.isEmpty())
        family = firstInstalled(map.standIn); // a fixed choice keeps pages the same everywhere
    if (family.isEmpty())
        family = u"DejaVu Sans"_s;
    cache.insert(name, family);
    return family;
}

bool isFontProvided(const QString& name) {
    return fontAnswer(name).kind != FontAnswer::StandIn;
}

FontAnswer fontAnswer(const QString& name) {
    static QHash<QString, FontAnswer> cache;
    auto it = cache.constFind(name);
    if (it != cache.cend())
        return *it;
    FontAnswer answer;
    if (!firstInstalled(fontMap().families.value(name.trimmed().toLower())).isEmpty())
        answer.kind = FontAnswer::Mapped;
    else if (QFontDatabase::hasFamily(name))
        answer.kind = FontAnswer::Installed;
    answer.family = mapFontFamily(name);
    cache.insert(name, answer);
    return answer;
}

// The two limits meet at 150 px: a width of 100 gives 3, a width of 400 gives 8.
double fitTolerance(double width) {
    return std::max(3.0, 0.02 * width);
}

namespace {

// Characters whose advances simply add up, measured once per font: Latin letters, digits and
// punctuation (U+0020 to U+017F), the dashes, quotes and other signs of general punctuation,
// and the euro sign.
constexpr char16_t FastEnd = 0x20ad;

bool fastCharacter(char16_t c) {
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c < 0x180 && c != 0xad) ||
           (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x205f) || c == 0x20ac;
}

// Where a tab takes a text measured from x: the next multiple of 80 pixels, as Qt's text
// layout sets its tabs.
double nextTab(double x) {
    return (std::floor(x / 80.0) + 1) * 80.0;
}

struct FontEntry {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    bool fastReady = false;
    double ascent = 0, descent = 0; // of the metrics, asked once
    std::vector<double> advance;    // per character below FastEnd; negative: measured by Qt
};

QByteArray rawTable(const QRawFont& raw, hb_tag_t tag) {
    char name[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    return raw.fontTable(name);
}

// The glyphs that the substitutions Qt's shaping applies by default (kerning off) may take as
// input, and those they look at around it, for Latin and for text of no script: where a
// character's glyph is one of them, the width of a string may differ from the sum of its
// characters' advances (ligatures).
struct Substituted {
    std::set<quint32> input, context;
};

Substituted substitutedGlyphs(const QRawFont& raw) {
    Substituted out;
    struct Tables {
        QRawFont raw;
        QHash<hb_tag_t, QByteArray> kept;
    };
    auto* tables = new Tables{raw, {}};
    hb_face_t* face = hb_face_create_for_tables(
        [](hb_face_t*, hb_tag_t tag, void* data) -> hb_blob_t* {
            auto* t = static_cast<Tables*>(data);
            QByteArray& bytes = t->kept[tag];
            if (bytes.isNull())
                bytes = rawTable(t->raw, tag);
            return hb_blob_create(bytes.constData(), unsigned(bytes.size()),
                                  HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        },
        tables, [](void* data) { delete static_cast<Tables*>(data); });
    hb_feature_t noKerning;
    hb_feature_from_string("-kern", -1, &noKerning);
    hb_set_t* lookups = hb_set_create();
    for (hb_script_t script : {HB_SCRIPT_LATIN, HB_SCRIPT_COMMON}) {
        hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
        props.direction = HB_DIRECTION_LTR;
        props.script = script;
        props.language = hb_language_get_default();
        hb_shape_plan_t* plan = hb_shape_plan_create(face, &props, &noKerning, 1, nullptr);
        hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, lookups);
        hb_shape_plan_destroy(plan);
    }
    hb_set_t* input = hb_set_create();
    hb_set_t* context = hb_set_create();
    hb_codepoint_t lookup = HB_SET_VALUE_INVALID;
    while (hb_set_next(lookups, &lookup))
        hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, lookup, context, input, context,
                                           nullptr);
    for (auto [set, to] : {std::pair{input, &out.input}, {context, &out.context}}) {
        hb_codepoint_t g = HB_SET_VALUE_INVALID;
        while (hb_set_next(set, &g))
            to->insert(g);
    }
    hb_set_destroy(context);
    hb_set_destroy(input);
    hb_set_destroy(lookups);
    hb_face_destroy(face);
    return out;
}

// The fast characters whose advances a ligature of the face may change: those a default
// substitution takes whose width next to another such character (or one it looks at) is not
// the sum of the two. Found once per face (family, weight, style), at the first size asked.
const std::vector<bool>& riskyCharacters(const QFont& font, const QFontMetricsF& fm) {
    static QHash<QString, std::vector<bool>> faces;
    const QString key = font.family() + QLatin1Char('|') + QString::number(font.bold()) +
                        QString::number(font.italic());
    auto it = faces.find(key);
    if (it != faces.end())
        return *it;
    std::vector<bool> risky(FastEnd, false);
    const QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid()) {
        const Substituted sub = substitutedGlyphs(raw);
        std::vector<char16_t> taken, partners;
        for (char16_t c = 0x20; c < FastEnd; ++c) {
            if (!fastCharacter(c))
                continue;
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(c)));
            if (glyphs.isEmpty())
                continue;
            const bool input = sub.input.count(glyphs.first()) > 0;
            if (input)
                taken.push_back(c);
            if (input || sub.context.count(glyphs.first()))
                partners.push_back(c);
        }
        for (char16_t c : taken) {
            const double own = fm.horizontalAdvance(QChar(c));
            for (char16_t d : partners) {
                const double sum = own + fm.horizontalAdvance(QChar(d));
                if (fm.horizontalAdvance(QString(QChar(c)) + QChar(d)) != sum ||
                    fm.horizontalAdvance(QString(QChar(d)) + QChar(c)) != sum) {
                    risky[c] = true;
                    break;
                }
            }
        }
    }
    return *faces.insert(key, std::move(risky));
}

// The advances of the fast characters at the entry's size; the risky ones are measured by Qt.
void prepareFast(FontEntry& e) {
    e.fastReady = true;
    const QFontMetricsF& fm = *e.metrics;
    const QRawFont raw = QRawFont::fromFont(e.font);
    const std::vector<bool>& risky = riskyCharacters(e.font, fm);
    e.advance.assign(FastEnd, -1);
    for (char16_t c = 0x20; c < FastEnd; ++c)
        if (fastCharacter(c) && !risky[c] && raw.supportsCharacter(QChar(c)))
            e.advance[c] = fm.horizontalAdvance(QChar(c));
}

// Qt's width of s: the sum of cached advances (a tab going to the next tab stop) where every
// character is a fast one, else measured by Qt (shaped).
double measured(FontEntry& e, QStringView s) {
    if (!e.fastReady)
        prepareFast(e);
    double w = 0;
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c == u'\t') {
            w = nextTab(w);
            continue;
        }
        if (c >= FastEnd || e.advance[c] < 0)
            return e.metrics->horizontalAdvance(s.toString());
        w += e.advance[c];
    }
    return w;
}

struct FontKey {
    QString name;
    int height = 0, style = 0;
    bool operator==(const FontKey&) const = default;
};

size_t qHash(const FontKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.name, k.height, k.style);
}

FontEntry& entry(const FontSpec& spec) {
    static QHash<FontKey, FontEntry*> cache;
    // Texts come in runs of one font: the last one answers most calls without a lookup.
    static FontKey last;
    static FontEntry* lastEntry = nullptr;
    const int style = spec.style & 15;
    if (lastEntry && last.height == spec.height && last.style == style && last.name == spec.name)
        return *lastEntry;
    FontKey key{spec.name, spec.height, style};
    // The entries live as long as the process (callers keep references). Font names and sizes
    // may come from data through scripts: past a bound, further fonts are measured with the
    // first entry of their style instead of growing the cache without end.
    constexpr qsizetype maxFonts = 1024;
    if (cache.size() >= maxFonts && !cache.contains(key)) {
        FontSpec fallback;
        fallback.style = spec.style & 15;
        if (spec.name != fallback.name || spec.height != fallback.height)
            return entry(fallback);
    }
    FontEntry*& e = cache[key];
    if (!e) {
        e = new FontEntry;
        QFont f(mapFontFamily(spec.name));
        f.setPixelSize(std::max(1, int(spec.pixelSize() + 0.5)));
        f.setBold(spec.style & 1);
        f.setItalic(spec.style & 2);
        f.setUnderline(spec.style & 4);
        f.setStrikeOut(spec.style & 8);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        e->font = f;
        e->metrics = std::make_unique<QFontMetricsF>(f);
        e->ascent = e->metrics->ascent();
        e->descent = e->metrics->descent();
    }
    last = std::move(key);
    lastEntry = e;
    return *e;
}

} // namespace

const QFont& qtFont(const FontSpec& spec) {
    return entry(spec).font;
}

const QFontMetricsF& fontMetrics(const FontSpec& spec) {
    return *entry(spec).metrics;
}

double textWidth(const FontSpec& spec, QStringView text) {
    return measured(entry(spec), text);
}

namespace {

// Half-open: `to` is the index after the last character, so from == to is an empty line.
struct Range {
    qsizetype from = 0, to = 0;
};

// Greedy breaking of the paragraph s[begin, end) at spaces; a word wider than the line is
// broken between letters. measure(from, to) is the width of s[from, to). Lines leave out their
// trailing spaces.
template <typename Measure>
void wrapParagraph(const QString& s, qsizetype begin, qsizetype end, double width,
                   const Measure& measure, std::vector<Range>& out) {
    // lineStart is -1 while no line is open. lineEnd and lineW include the spaces after the last
    // word taken. With 10 px per character and a width of 50, "aa bb cc" reaches 60 after "bb" and
    // its space; "cc" would make 80, so "aa bb" is emitted and "cc" opens the next line.
    qsizetype lineStart = -1, lineEnd = 0;
    double lineW = 0;
    auto flush = [&] {
        qsizetype e = lineEnd;
        // Stops at lineStart, so a line made of spaces alone becomes an empty range and not a
        // negative one.
        while (e > lineStart && s[e - 1] == QLatin1Char(' '))
            --e;
        out.push_back({lineStart, e});
        lineStart = -1;
        lineW = 0;
    };
    qsizetype i = begin;
    while (i < end) {
        qsizetype j = i;
        while (j < end && s[j] != QLatin1Char(' '))
            ++j;
        qsizetype k = j;
        while (k < end && s[k] == QLatin1Char(' '))
            ++k;
        // No word is found (j == i) only where the paragraph begins with spaces, since later
        // rounds start behind them. Those spaces then open the line and keep their width as an
        // indent.
        const double ww = j > i ? measure(i, j) : 0;
        // The 0.01 absorbs rounding in the summed widths, so a line that fits exactly is not
        // broken.
        if (lineStart >= 0 && lineW + ww > width + 0.01) {
            flush();
            // `i` has not moved, but flush closed the line, so the next round cannot come here
            // again and the loop goes on.
            continue; // the word starts the next line
        }
        // A word too wide for an empty line is cut into pieces. With 10 px letters and a width of
        // 25, "abcdefg" gives "ab", "cd" and "ef", and "g" stays open so that the next word can
        // join it.
        if (lineStart < 0 && ww > width + 0.01) {
            qsizetype part = i;
            double partW = 0;
            for (qsizetype c = i; c < j; ++c) {
                const double cw = measure(c, c + 1);
                // c > part puts at least one letter in each piece, even when the width is less
                // than a letter.
                if (c > part && partW + cw > width + 0.01) {
                    out.push_back({part, c});
                    part = c;
                    partW = 0;
                }
                partW += cw;
            }
            lineStart = part;
            lineW = partW;
        } else {
            if (lineStart < 0)
                lineStart = i;
            lineW += ww;
        }
        lineEnd = k;
        lineW += k > j ? measure(j, k) : 0;
        i = k;
    }
    if (lineStart >= 0)
        flush();
}

// Lines of text (line breaks CR LF, CR or LF), each paragraph kept whole unless it is wider
// than `width` and wrapping is on.
template <typename Measure>
std::vector<Range> breakLines(const QString& text, double width, bool wordWrap,
                              const Measure& measure) {
    std::vector<Range> out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        // An empty paragraph measures 0 and is stored as an empty range, which keeps blank lines:
        // "a", CR LF, LF, "b" gives three lines, the middle one empty.
        if (!wordWrap || measure(start, end) <= width + 0.01)
            out.push_back({start, end});
        else
            wrapParagraph(text, start, end, width, measure, out);
        if (end >= n)
            break;
        // CR LF counts as one break and is skipped as a pair; otherwise it would add an empty
        // line.
        start = end +
                (text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n')
                     ? 2
                     : 1);
        if (start == n) {
            out.push_back({n, n}); // a line break at the end leaves an empty last line
            break;
        }
    }
    return out;
}

} // namespace

TextLines breakText(const QString& text, const FontSpec& font, double width, bool wordWrap,
                    double lineSpacing) {
    FontEntry& e = entry(font);
    TextLines out;
    out.ascent = e.ascent;
    out.fontHeight = e.ascent + e.descent;
    out.lineHeight = out.fontHeight + lineSpacing;
    if (text.isEmpty())
        return out;
    // Fast path: one line that fits.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        double w = measured(e, text);
        if (!wordWrap || w <= width + fitTolerance(width)) {
            out.lines.push_back(text);
            out.widths.push_back(w);
            return out;
        }
    }
    // Without kerning advances add up, so a line's width is the sum of its pieces.
    auto measure = [&](qsizetype from, qsizetype to) {
        return measured(e, QStringView(text).mid(from, to - from));
    };
    for (const Range& r : breakLines(text, width + fitTolerance(width), wordWrap, measure)) {
        out.lines.push_back(text.mid(r.from, r.to - r.from));
        out.widths.push_back(measure(r.from, r.to));
    }
    return out;
}

namespace {

// The Windows font height (negative pixels) of a <font size=...> value; `height` when the value
// is not a size.
int fontSizeHeight(QString value, int height) {
    static const int htmlPoints[] = {8, 10, 12, 14, 18, 24, 36};
    value = value.trimmed().toLower();
    const bool relative = value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-'));
    const bool pixels = value.endsWith(u"px");
    if (pixels || value.endsWith(u"pt"))
        value.chop(2);
    bool ok = false;
    const double n = value.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return height;
    // "+2" means size 3 + 2 = 5, that is 18 pt; "-1" means size 2, 10 pt. A plain "4" is 14 pt,
    // while "4pt" is 4 points only if it has no whole value from 1 to 7: the suffix is gone by
    // now, so it also reads as size 4.
    double points = 0;
    if (relative)
        points = htmlPoints[std::clamp(3 + int(n), 1, 7) - 1];
    else if (!pixels && n >= 1 && n <= 7 && n == std::floor(n))
        points = htmlPoints[int(n) - 1];
    else
        points = pixels ? n * 72 / 96 : n;
    // The limits keep the result between -1 and -533. "11" gives 11 * 96 / 72 = 14.67 and so -15;
    // "15px" becomes 11.25 pt and comes back as -15.
    points = std::clamp(points, 1.0, 400.0);
    return -int(std::lround(points * 96 / 72));
}

} // namespace

RichText parseHtmlTags(const QString& markup, const FontSpec& base) {
    RichText out;
    // Index 0 is the memo's own font, which `current` names until the first tag, and it exists
    // even if the text turns out empty.
    out.fonts.push_back(base);
    out.rises.push_back(0);
    // Counters rather than flags, so that in "<b><b>x</b>y</b>" the y is still bold.
    int bold = 0, italic = 0, underline = 0, strike = 0;
    // what each open <font> set, and each open <sub> (-1) or <sup> (1)
    struct FontTag {
        QColor color;
        int height;
    };
    // The bottom entry holds the memo's own colour and height and is not popped, so back() is
    // valid even after surplus closing tags.
    std::vector<FontTag> fontTags{{base.color, base.height}};
    std::vector<int> scripts;
    int current = 0;
    // Works out the font from the base and all open tags, so closing a tag needs no undo step.
    // Styles of the base cannot be switched off by a tag, and its style bits above 15 are kept.
    auto refont = [&] {
        FontSpec f = base;
        f.style = (base.style & ~15) | (bold || (base.style & 1) ? 1 : 0) |
                  (italic || (base.style & 2) ? 2 : 0) | (underline || (base.style & 4) ? 4 : 0) |
                  (strike || (base.style & 8) ? 8 : 0);
        f.color = fontTags.back().color;
        f.height = fontTags.back().height;
        double rise = 0;
        // Only the innermost script counts; nesting does not shrink the text further. For a size
        // of 16, <sup> rises by 6.4, <sub> sinks by 3.2, and both are 11 px high. The height keeps
        // its sign.
        if (!scripts.empty()) {
            const double size = f.pixelSize();
            rise = scripts.back() > 0 ? size * 0.4 : -size * 0.2;
            const int small = std::max(1, int(std::lround(size * 2 / 3)));
            f.height = f.height < 0 ? -small : small;
        }
        // Equal pairs of font and rise share one index, so the text after the last closing tag
        // returns to index 0 and the table stays short.
        size_t i = 0;
        while (i < out.fonts.size() && !(out.fonts[i] == f && out.rises[i] == rise))
            ++i;
        if (i == out.fonts.size()) {
            out.fonts.push_back(f);
            out.rises.push_back(rise);
        }
        current = int(i);
    };
    // The only place that adds text: fontOf must keep one entry per character, since forEachRun
    // indexes it by text position.
    auto put = [&](QStringView text) {
        out.text += text;
        out.fontOf.insert(out.fontOf.end(), size_t(text.size()), quint16(current));
    };
    static const std::pair<QStringView, QStringView> entities[] = {
        {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&amp;", u"&"}, {u"&quot;", u"\""}, {u"&nbsp;", u" "}};
    // Double quoted, single quoted and bare values have a group each. One of them matches and the
    // others are empty, so joining the three captures gives the value.
    static const QRegularExpression colorAttr(
        u"color\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sizeAttr(
        u"size\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype n = markup.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = markup[i];
        if (c == QLatin1Char('&')) {
            bool known = false;
            for (const auto& [name, value] : entities)
                if (QStringView(markup).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                    put(value);
                    // Continues behind the entity, so its replacement is not read again:
                    // "&amp;lt;" prints as "&lt;".
                    i += name.size();
                    known = true;
                    break;
                }
            if (!known) {
                put(QStringView(&c, 1));
                ++i;
            }
            continue;
        }
        // A tag starts with its name (or "/") right after "<" and holds no other "<".
        qsizetype close = -1;
        // In "a < b" a space follows the sign, so it is kept as text.
        if (c == QLatin1Char('<') && i + 1 < n &&
            (markup[i + 1].isLetter() || markup[i + 1] == QLatin1Char('/'))) {
            close = markup.indexOf(QLatin1Char('>'), i);
            const qsizetype other = markup.indexOf(QLatin1Char('<'), i + 1);
            if (other >= 0 && other < close)
                close = -1;
        }
        if (close < 0) {
            put(QStringView(&c, 1));
            ++i;
            continue;
        }
        const QString tag = markup.mid(i + 1, close - i - 1).trimmed();
        const bool ending = tag.startsWith(QLatin1Char('/'));
        // Cuts at the first space and drops slashes, so "<br>", "<br/>" and "<br />" all give
        // "br".
        const QString name = (ending ? tag.mid(1) : tag)
                                 .section(QLatin1Char(' '), 0, 0)
                                 .toLower()
                                 .remove(QLatin1Char('/'));
        const int step = ending ? -1 : 1;
        // Stops at 0, so a stray "</b>" does not cancel the next "<b>".
        auto count = [&](int& counter) { counter = std::max(0, counter + step); };
        if (name == u"b")
            count(bold);
        else if (name == u"i")
            count(italic);
        else if (name == u"u")
            count(underline);
        else if (name == u"s" || name == u"strike")
            count(strike);
        else if (name == u"font") {
            if (ending) {
                if (fontTags.size() > 1)
                    fontTags.pop_back();
            } else {
                // Starts from the enclosing tag, so a <font> that sets only a size keeps the
                // colour around it, as does one whose colour cannot be read.
                FontTag next = fontTags.back();
                const QRegularExpressionMatch m = colorAttr.match(tag);
                if (m.hasMatch()) {
                    const QColor named =
                        QColor::fromString(m.captured(1) + m.captured(2) + m.captured(3));
                    if (named.isValid())
                        next.color = named;
                }
                const QRegularExpressionMatch size = sizeAttr.match(tag);
                if (size.hasMatch())
                    next.height = fontSizeHeight(
                        size.captured(1) + size.captured(2) + size.captured(3), next.height);
                fontTags.push_back(next);
            }
        } else if (name == u"sub" || name == u"sup") {
            if (!ending)
                scripts.push_back(name == u"sup" ? 1 : -1);
            else if (!scripts.empty())
                scripts.pop_back();
        } else if (name == u"br") {
            // Becomes a line feed, at which breakLines later starts a new line.
            put(u"\n");
            i = close + 1;
            continue;
        } else {
            // Not a tag of memos: the text stays as written.
            put(QStringView(&c, 1));
            // Moves past the "<" alone, so entities inside the unknown tag are still replaced.
            ++i;
            continue;
        }
        refont();
        i = close + 1;
    }
    return out;
}

RichLines breakRichText(const RichText& text, double width, bool wordWrap, double lineSpacing) {
    RichLines out;
    // Lines are as high as the largest font asks (a raised or lowered one included).
    double descent = 0;
    // Takes all fonts of the text, so every line gets the same height. A superscript with an
    // ascent of 8 raised by 6.4 asks for 14.4 above the baseline; a lowered font adds to the
    // descent instead.
    for (size_t i = 0; i < text.fonts.size(); ++i) {
        const QFontMetricsF& fm = fontMetrics(text.fonts[i]);
        const double rise = i < text.rises.size() ? text.rises[i] : 0;
        out.ascent = std::max(out.ascent, fm.ascent() + std::max(0.0, rise));
        descent = std::max(descent, fm.descent() - std::min(0.0, rise));
    }
    out.fontHeight = out.ascent + descent;
    out.lineHeight = out.fontHeight + lineSpacing;
    if (text.text.isEmpty())
        return out;
    auto measure = [&](qsizetype from, qsizetype to) { return richWidth(text, from, to); };
    for (const Range& r : breakLines(text.text, width + fitTolerance(width), wordWrap, measure))
        out.lines.push_back({r.from, r.to, measure(r.from, r.to)});
    return out;
}

// Both bounds must lie within the text. An empty range makes no call.
void forEachRun(const RichText& text, qsizetype from, qsizetype to,
                const std::function<void(quint16 font, const QString& run)>& f) {
    while (from < to) {
        const quint16 font = text.fontOf[size_t(from)];
        qsizetype end = from + 1;
        while (end < to && text.fontOf[size_t(end)] == font)
            ++end;
        f(font, text.text.mid(from, end - from));
        from = end;
    }
}

double richWidth(const RichText& text, qsizetype from, qsizetype to) {
    double w = 0;
    forEachRun(text, from, to,
               [&](quint16 font, const QString& run) { w += textWidth(text.fonts[font], run); });
    return w;
}

// Three lines of 16 with a gap of 1 and a frame of 1 need 48 + 2 + 1 = 51. Without lines neither
// gaps nor frame count.
double memoTextHeight(const TextLines& lines, double gapY, double frameWidth) {
    if (lines.lines.isEmpty())
        return 0;
    return lines.lines.size() * lines.lineHeight + gapY * 2 + frameWidth;
}

} // namespace engine
