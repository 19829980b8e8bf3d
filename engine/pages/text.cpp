#include "engine/pages/text.h"

#include <QFontDatabase>
#include <QHash>

#include <memory>

namespace engine {

QString mapFontFamily(const QString& name) {
    static QHash<QString, QString> cache;
    auto it = cache.constFind(name);
    if (it != cache.cend())
        return *it;
    const QString key = name.trimmed().toLower();
    QString family;
    auto has = [](const QString& f) { return QFontDatabase::hasFamily(f); };
    if (key == u"arial" || key == u"helvetica" || key == u"ms sans serif" ||
        key == u"microsoft sans serif" || key == u"arial narrow" || key == u"calibri")
        family = u"Liberation Sans"_qs;
    else if (key == u"times new roman" || key == u"times" || key == u"ms serif" ||
             key == u"cambria")
        family = u"Liberation Serif"_qs;
    else if (key == u"courier new" || key == u"courier" || key == u"consolas" ||
             key == u"lucida console")
        family = u"Liberation Mono"_qs;
    else if ((key == u"tahoma" || key == u"verdana" || key == u"segoe ui") && !has(name))
        family = u"DejaVu Sans"_qs;
    else if (has(name))
        family = name;
    else
        family = u"Liberation Sans"_qs; // a fixed choice keeps pages the same on every machine
    if (!has(family))
        family = u"DejaVu Sans"_qs;
    cache.insert(name, family);
    return family;
}

namespace {

struct FontEntry {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
};

FontEntry& entry(const FontSpec& spec) {
    static QHash<QString, FontEntry*> cache;
    static const FontSpec* lastSpec = nullptr;
    static FontSpec lastValue;
    static FontEntry* last = nullptr;
    if (last && lastSpec == &spec && lastValue.name == spec.name &&
        lastValue.height == spec.height && lastValue.style == spec.style)
        return *last;
    QString key = spec.name + QLatin1Char('|') + QString::number(spec.height) + QLatin1Char('|') +
                  QString::number(spec.style & 15);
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
    }
    lastSpec = &spec;
    lastValue = spec;
    last = e;
    return *e;
}

} // namespace

const QFont& qtFont(const FontSpec& spec) {
    return entry(spec).font;
}

const QFontMetricsF& fontMetrics(const FontSpec& spec) {
    return *entry(spec).metrics;
}

TextLines breakText(const QString& text, const FontSpec& font, double width, bool wordWrap,
                    double lineSpacing) {
    const QFontMetricsF& fm = fontMetrics(font);
    TextLines out;
    out.ascent = fm.ascent();
    out.fontHeight = fm.ascent() + fm.descent();
    out.lineHeight = out.fontHeight + lineSpacing;
    auto push = [&](const QString& line, double w) {
        out.lines.push_back(line);
        out.widths.push_back(w);
    };
    if (text.isEmpty())
        return out;
    // Fast path: one line that fits.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        double w = fm.horizontalAdvance(text);
        if (!wordWrap || w <= width + 0.01) {
            push(text, w);
            return out;
        }
    }
    QString normalized = text;
    normalized.replace(u"\r\n"_qs, u"\n"_qs);
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        double pw = fm.horizontalAdvance(para);
        if (!wordWrap || pw <= width + 0.01) {
            push(para, pw);
            continue;
        }
        // Greedy breaking at spaces; a word wider than the line is broken between letters.
        // Without kerning advances add up, so a line's width is the sum of its pieces.
        QString line;
        double lineW = 0;
        qsizetype i = 0;
        const qsizetype n = para.size();
        auto flush = [&] {
            QString trimmed = line;
            while (trimmed.endsWith(QLatin1Char(' ')))
                trimmed.chop(1);
            push(trimmed, fm.horizontalAdvance(trimmed));
            line.clear();
            lineW = 0;
        };
        while (i < n) {
            qsizetype j = i;
            while (j < n && para[j] != QLatin1Char(' '))
                ++j;
            qsizetype k = j;
            while (k < n && para[k] == QLatin1Char(' '))
                ++k;
            const QString word = para.mid(i, j - i);
            const QString spaces = para.mid(j, k - j);
            const double ww = fm.horizontalAdvance(word);
            if (!line.isEmpty() && lineW + ww > width + 0.01) {
                flush();
                continue; // the word starts the next line
            }
            if (line.isEmpty() && ww > width + 0.01) {
                QString part;
                double partW = 0;
                for (QChar c : word) {
                    double cw = fm.horizontalAdvance(c);
                    if (!part.isEmpty() && partW + cw > width + 0.01) {
                        push(part, partW);
                        part.clear();
                        partW = 0;
                    }
                    part += c;
                    partW += cw;
                }
                line = part;
                lineW = partW;
            } else {
                line += word;
                lineW += ww;
            }
            line += spaces;
            lineW += spaces.isEmpty() ? 0 : fm.horizontalAdvance(spaces);
            i = k;
        }
        if (!line.isEmpty() || out.lines.isEmpty())
            flush();
    }
    return out;
}

double memoTextHeight(const TextLines& lines, double gapY, double frameWidth) {
    if (lines.lines.isEmpty())
        return 0;
    return lines.lines.size() * lines.lineHeight + gapY * 2 + frameWidth;
}

} // namespace engine
