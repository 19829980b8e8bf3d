#pragma once
// What the catalogue lists, without any window: the visibility filter for this PC, the group
// query and the tab list built from its rows (a group of more than 18 reports takes two tabs,
// "group;1" and "group;2"), the query that fills a tab and which of its rows the tab shows, the
// button captions, the number rule of the search and the walk that finds the tab holding a
// report. CatalogueListing runs the two queries on a connection.
//
// Every text that reaches SQL (the PC number, a group name) goes through the connection's
// quote(), inside the double quotes of the statement.

#include "prehledy/ui/interaction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace prehledy::catalogue {

using namespace Qt::StringLiterals;

inline constexpr int tabCount = 40;      // tab pages of the window; more entries are not shown
inline constexpr int reportsPerTab = 18; // a larger group is split into two halves
inline const QString selectedGroupName = u"Seznam vybraných sestav"_s; // the group of /idsk=

struct ListingOptions {
    QString table = u"def_prehledy"_s;
    QString pcNumber;      // the host's pc_number
    bool ignorePc = false; // /ignpc: every report is visible
    int groupIndex = 0;    // /idsk=: non-zero lists the reports of that index_skupiny only
};

// " where ((pro_pc like "%PC%") or (pro_pc like "%00%")) and (ne_pro_pc not like "%PC%") ",
// or " where true " with ignorePc.
QString visibilityFilter(const db::Connection& connection, const ListingOptions& options);

// The groups with their count of visible reports, ordered by group name; with a group index
// the one group "Seznam vybraných sestav" of the reports of that index.
QString groupQuery(const db::Connection& connection, const ListingOptions& options);

// One row of the group query.
struct GroupCount {
    QString group;
    qint64 count = 0;
};

// One tab: its caption, the group it lists and its half ("1", "2", or empty for a whole group).
struct TabEntry {
    QString caption;
    QString group;
    QString half;

    bool operator==(const TabEntry&) const = default;
};

// The tab list of the groups in their order, at most tabCount entries.
QList<TabEntry> tabList(const QList<GroupCount>& groups);

// The visible reports of a group ordered by title (with a group index: the reports of that
// index; the group name is then not used).
QString fillQuery(const db::Connection& connection, const ListingOptions& options,
                  const QString& group);

// Which rows of the fill query a tab shows (0-based first row and count): the second half the
// rows from the 19th on, however many; otherwise the first 18 at most.
struct RowRange {
    qint64 first = 0;
    qint64 count = 0;

    bool operator==(const RowRange&) const = default;
};
RowRange rowsOfHalf(const QString& half, qint64 rows);

// A report button's caption: "titul (id)".
QString buttonCaption(const QString& title, const QString& id);

// One report of a tab.
struct ReportEntry {
    int id = 0;
    QString title;
    QString description; // popis: the button's tool tip when not empty
};

// The search value as a report number: a whole decimal number (blanks around it and a sign
// allowed); nothing for any other text.
std::optional<int> reportNumber(const QString& text);

// Asks for the report number with the input box "Vyhledat přehled:" (caption "Přehledové
// sestavy", buttons "OK" and "Storno", "Cancel" in English mode: the box's buttons as a Czech
// desktop words them) until a whole number is given; nothing when cancelled.
std::optional<int> askReportNumber(Interaction& interaction, bool english = false);

// Where the search found a report: tab index and button index, both from 0.
struct SearchHit {
    int tab = 0;
    int button = 0;

    bool operator==(const SearchHit&) const = default;
};

// Looks at tabs 0..tabs-1 in order; reportIdsOfTab(tab) opens a tab and gives the report
// numbers of its buttons. Stops at the first tab holding the number.
std::optional<SearchHit> searchWalk(int tabs, int reportId,
                                    const std::function<QList<int>(int tab)>& reportIdsOfTab);

// Runs the catalogue's queries on a connection (which must outlive it). Database errors throw
// db::Error.
class CatalogueListing {
public:
    CatalogueListing(db::Connection& connection, ListingOptions options);

    const ListingOptions& options() const { return options_; }

    // The tab list from the group query.
    QList<TabEntry> tabs() const;
    // The reports a tab shows, in button order.
    QList<ReportEntry> reports(const TabEntry& tab) const;

private:
    db::Connection& connection_;
    ListingOptions options_;
};

} // namespace prehledy::catalogue
