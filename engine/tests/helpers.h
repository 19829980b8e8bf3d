/*
 * Builds report templates as XML strings, makes a small table of numbered rows, and reads items
 * back from prepared pages. The strings nest from the inside out: memo gives one object, band
 * wraps objects, and templateXml wraps bands into a page and returns UTF-8 ready for loading. The
 * readers expect a page index that exists and copy out what they find in page order.
 */
#pragma once
// Small templates and readers of prepared pages for the engine tests.

#include "engine/pages/prepared.h"
#include "engine/report.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace enginetest {

using namespace Qt::StringLiterals;

// A template with one A4 page (margins 10 mm) whose content is `bands`.
inline QByteArray templateXml(const QString& bands, const QString& script = {},
                              const QString& rootAttrs = {}) {
    QString s =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.4.1\" "_s + rootAttrs;
    // Escaping comes before the line breaks are replaced, or the & of &#13;&#10; would itself be
    // escaped. An XML parser reads a raw newline in an attribute as a space.
    if (!script.isEmpty())
        s += u" ScriptLanguage=\"PascalScript\" ScriptText.Text=\""_s +
             script.toHtmlEscaped().replace(u"\n"_s, u"&#13;&#10;"_s) + u"\""_s;
    s += u"><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
         "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"_s +
         bands + u"</TfrxReportPage></TfrxReport>"_s;
    return s.toUtf8();
}

inline QString memo(const QString& name, const QString& text, double top = 0, double left = 0,
                    double width = 200, double height = 20, const QString& extra = {}) {
    // Only the text is escaped, so extra must already be valid XML attributes. Both go in with the
    // last call, which leaves a %1 inside them alone.
    return u"<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" "
           "%6 Text=\"%7\"/>"_s.arg(name)
               .arg(left)
               .arg(top)
               .arg(width)
               .arg(height)
               .arg(extra, text.toHtmlEscaped());
}

inline QString band(const QString& kind, const QString& name, double height, const QString& content,
                    const QString& extra = {}, double top = 0) {
    // Content is XML already and goes in unescaped.
    return u"<Tfrx%1 Name=\"%2\" Height=\"%3\" Top=\"%4\" Width=\"718\" %5>%6</Tfrx%1>"_s
        .arg(kind, name)
        .arg(height)
        .arg(top)
        .arg(extra, content);
}

// Texts of the text items of a page, in page order.
inline QStringList texts(const engine::PreparedPages& pages, int page) {
    QStringList out;
    for (const auto& it : pages.page(page)->items)
        if (it.kind == engine::ItemKind::Text)
            out << it.text;
    return out;
}

inline QStringList allTexts(const engine::PreparedPages& pages) {
    QStringList out;
    for (int i = 0; i < pages.count(); ++i)
        out += texts(pages, i);
    return out;
}

inline std::vector<engine::PageItem> named(const engine::PreparedPages& pages, int page,
                                           const QString& name) {
    std::vector<engine::PageItem> out;
    for (const auto& it : pages.page(page)->items)
        if (it.name == name)
            out.push_back(it);
    return out;
}

inline engine::MemoryDataSource numbers(int rows, int groupSize = 0) {
    engine::MemoryDataSource ds({u"n"_s, u"name"_s, u"grp"_s, u"amount"_s});
    // With groupSize 3, row 4 gets grp (4 - 1) / 3 + 1 = 2; a groupSize of 0 skips the division
    // and gives grp 0.
    for (int i = 1; i <= rows; ++i)
        ds.addRow({i, u"Řádek %1"_s.arg(i), groupSize ? (i - 1) / groupSize + 1 : 0, i * 1.5});
    return ds;
}

} // namespace enginetest
