/*
 * Builds the catalogue's SQL texts and turns their rows into tabs and report entries. The group
 * query feeds tabList, and each resulting tab later drives fillQuery, whose rows rowsOfHalf cuts
 * to the part that tab shows. Both queries share visibilityFilter, so the counts that split a
 * group and the rows that fill it follow the same rule. The column order of the select lists
 * matters, because CatalogueListing reads the values by position.
 */
#include "prehledy/catalogue/catalogue_listing.h"

#include "prehledy/ui/texts.h"

#include "db/connection.h"
#include "db/query.h"

#include <algorithm>
#include <utility>

namespace prehledy::catalogue {

// The text has to begin with "where" in both cases, because the callers append further conditions
// with "and". An exclusion in ne_pro_pc wins over a match in pro_pc, also over the "00" entry.
QString visibilityFilter(const db::Connection& connection, const ListingOptions& options) {
    if (options.ignorePc)
        return u" where true "_s;
    const QString pc = connection.quote(options.pcNumber);
    return u" where ((pro_pc like \"%"_s + pc +
           u"%\") or (pro_pc like \"%00%\")) and (ne_pro_pc not like \"%"_s + pc + u"%\") "_s;
}

QString groupQuery(const db::Connection& connection, const ListingOptions& options) {
    const QString filter = visibilityFilter(connection, options);
    // Because of "group by", an index without visible reports gives no row at all, not a row with
    // count 0, and so no tab.
    if (options.groupIndex != 0)
        return u"select \""_s + selectedGroupName + u"\" as skupina, count(id) as pocet from "_s +
               options.table + filter + u" and index_skupiny = "_s +
               QString::number(options.groupIndex) + u" group by index_skupiny"_s;
    // The server does not promise an order for "group by" alone: the tabs follow the names.
    return u"select skupina, count(id) as pocet from "_s + options.table + filter +
           u" group by skupina order by skupina"_s;
}

QList<TabEntry> tabList(const QList<GroupCount>& groups) {
    QList<TabEntry> tabs;
    for (const GroupCount& g : groups) {
        // 18 reports still fit one tab, 19 make two. The second takes all the rest, so a group
        // never has a third.
        if (g.count > reportsPerTab) {
            tabs.append({g.group + u";1"_s, g.group, u"1"_s});
            tabs.append({g.group + u";2"_s, g.group, u"2"_s});
        } else {
            tabs.append({g.group, g.group, QString()});
        }
        if (tabs.size() >= tabCount)
            break;
    }
    // A split group adds two entries at once: 39 entries and a group of 19 give 41, and the second
    // half is cut off.
    if (tabs.size() > tabCount)
        tabs.resize(tabCount);
    return tabs;
}

QString fillQuery(const db::Connection& connection, const ListingOptions& options,
                  const QString& group) {
    const QString condition =
        options.groupIndex != 0
            ? u" and index_skupiny = \""_s + QString::number(options.groupIndex) + u"\""_s
            : u" and skupina = \""_s + connection.quote(group) + u"\""_s;
    // The order by title also decides which reports fall into which half.
    return u"select id, titul, popis from "_s + options.table +
           visibilityFilter(connection, options) + condition + u" order by titul"_s;
}

RowRange rowsOfHalf(const QString& half, qint64 rows) {
    // With 25 rows this gives first 18 and count 7. If the group has shrunk to 18 rows or fewer
    // since the tabs were built, the count is 0 and not negative.
    if (half == u"2")
        return {reportsPerTab, std::max<qint64>(0, rows - reportsPerTab)};
    return {0, std::min<qint64>(rows, reportsPerTab)};
}

QString buttonCaption(const QString& title, const QString& id) {
    return title + u" ("_s + id + u")"_s;
}

std::optional<int> reportNumber(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype digitsFrom = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    // Catches the empty text and a lone sign.
    if (t.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < t.size(); ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return std::nullopt;
    bool ok = false;
    // The digits alone do not prove the range: "3000000000" passes the loop and fails here.
    const int value = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<int> askReportNumber(Interaction& interaction, bool english) {
    InputRequest request;
    request.caption = texts::captionReports;
    request.prompt = u"Vyhledat přehled:"_s;
    request.cancelButton = english ? u"Cancel"_s : u"Storno"_s;
    // Only a cancel or a valid number ends the loop; other text brings the same box again.
    for (;;) {
        const std::optional<QString> answer = interaction.input(request);
        if (!answer)
            return std::nullopt;
        if (const std::optional<int> number = reportNumber(*answer))
            return number;
    }
}

std::optional<SearchHit> searchWalk(int tabs, int reportId,
                                    const std::function<QList<int>(int tab)>& reportIdsOfTab) {
    for (int tab = 0; tab < tabs; ++tab) {
        // Tabs are opened one at a time and none after the hit. The position in the list is taken
        // as the button index, so the callback must keep button order.
        const QList<int> ids = reportIdsOfTab(tab);
        const qsizetype button = ids.indexOf(reportId);
        if (button >= 0)
            return SearchHit{tab, static_cast<int>(button)};
    }
    return std::nullopt;
}

CatalogueListing::CatalogueListing(db::Connection& connection, ListingOptions options)
    : connection_(connection), options_(std::move(options)) {}

QList<TabEntry> CatalogueListing::tabs() const {
    db::Query q(connection_, groupQuery(connection_, options_));
    q.open();
    QList<GroupCount> groups;
    for (q.first(); !q.eof(); q.next())
        groups.append({q.text(0), q.value(1).toLongLong()});
    return tabList(groups);
}

QList<ReportEntry> CatalogueListing::reports(const TabEntry& tab) const {
    db::Query q(connection_, fillQuery(connection_, options_, tab.group));
    q.open();
    const RowRange range = rowsOfHalf(tab.half, q.rowCount());
    QList<ReportEntry> out;
    out.reserve(range.count);
    for (qint64 row = range.first; row < range.first + range.count; ++row) {
        // Record numbers count from 1: row 18, the first of a second half, is record 19.
        q.setRecNo(row + 1);
        out.append({q.value(0).toInt(), q.text(1), q.text(2)});
    }
    return out;
}

} // namespace prehledy::catalogue
