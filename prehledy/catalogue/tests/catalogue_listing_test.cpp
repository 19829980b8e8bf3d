/*
 * Checks the rules of the catalogue listing without a window or a server: the text of the SQL
 * statements, the cutting of groups into tabs and rows, captions, number parsing and the search
 * for a report. Statements are compared as whole strings, so every space and quote in them counts.
 * The connection passed in serves only for quoting and is never opened. Answers to the number
 * dialog come from a scripted list, and the search gets its tabs from a lambda that records which
 * ones it opened.
 */
#include "prehledy/catalogue/catalogue_listing.h"

#include "db/connection.h"
#include "testsupport/scripted_interaction.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy::catalogue;

namespace {

// quote() needs no server: the escaping is the client library's own.
db::Connection unconnected;

ListingOptions forPc(const QString& pc) {
    ListingOptions o;
    o.pcNumber = pc;
    return o;
}

} // namespace

TEST(CatalogueListing, FilterQuotesThePcNumberAndIgnoresItWithIgnorePc) {
    // The PC number is matched as a substring: "07" passes a pro_pc that contains "07" or "00".
    // The "or" stands in its own parentheses, so the ne_pro_pc test applies to both cases and a
    // report for "00" with ne_pro_pc "07" stays hidden.
    EXPECT_EQ(visibilityFilter(unconnected, forPc(u"07"_s)),
              u" where ((pro_pc like \"%07%\") or (pro_pc like \"%00%\")) and (ne_pro_pc not like "
              u"\"%07%\") "_s);
    // Each quote gets a backslash and the trailing backslash is doubled, so the whole PC number
    // stays inside the literal in both places where it is used.
    EXPECT_EQ(visibilityFilter(unconnected, forPc(u"1\") or (\"1\"=\"1\\"_s)),
              u" where ((pro_pc like \"%1\\\") or (\\\"1\\\"=\\\"1\\\\%\") or (pro_pc like "
              u"\"%00%\")) and (ne_pro_pc not like \"%1\\\") or (\\\"1\\\"=\\\"1\\\\%\") "_s);
    ListingOptions all = forPc(u"07"_s);
    all.ignorePc = true;
    // The filter is still a complete "where", because the queries append their own "and ..." to
    // it.
    EXPECT_EQ(visibilityFilter(unconnected, all), u" where true "_s);
}

TEST(CatalogueListing, GroupQueryOrdersTheGroupsOrTakesTheOneSelectedGroup) {
    ListingOptions o;
    o.ignorePc = true;
    EXPECT_EQ(groupQuery(unconnected, o),
              u"select skupina, count(id) as pocet from def_prehledy where true  group by skupina "
              u"order by skupina"_s);
    // The index replaces the grouping by name: the caption becomes a constant and the rows are
    // grouped by the index just fixed to 3, so one result row and one tab come out at most.
    o.groupIndex = 3;
    EXPECT_EQ(groupQuery(unconnected, o),
              u"select \"Seznam vybraných sestav\" as skupina, count(id) as pocet from "
              u"def_prehledy where true  and index_skupiny = 3 group by index_skupiny"_s);
}

TEST(CatalogueListing, FillQueryQuotesTheGroupOrUsesTheGroupIndex) {
    ListingOptions o;
    o.ignorePc = true;
    EXPECT_EQ(fillQuery(unconnected, o, u"Sklad\" or \"\"=\""_s),
              u"select id, titul, popis from def_prehledy where true  and skupina = \"Sklad\\\" or "
              u"\\\"\\\"=\\\"\" order by titul"_s);
    // The group name is now just the caption of the single tab and no value of skupina, so the
    // rows must be chosen by the index.
    o.groupIndex = 3;
    EXPECT_EQ(fillQuery(unconnected, o, selectedGroupName),
              u"select id, titul, popis from def_prehledy where true  and index_skupiny = \"3\" "
              u"order by titul"_s);
}

TEST(CatalogueListing, TabListSplitsGroupsOfMoreThanEighteenAndStopsAtForty) {
    struct Case {
        const char* name;
        QList<GroupCount> groups;
        QStringList captions;
    };
    QList<GroupCount> fortyFive;
    for (int g = 1; g <= 45; ++g)
        fortyFive.append({u"G%1"_s.arg(g, 2, 10, QLatin1Char('0')), 1});
    QStringList firstForty;
    for (int g = 1; g <= 40; ++g)
        firstForty << u"G%1"_s.arg(g, 2, 10, QLatin1Char('0'));
    // 39 groups take one tab each; the last one needs two, but only tab 40 is left, so its second
    // half is dropped.
    QList<GroupCount> splitAtTheEnd = fortyFive.mid(0, 39);
    splitAtTheEnd.append({u"Velká"_s, 40});

    // The limit lies between 18 (one tab, plain name) and 19 (two tabs, ";1" and ";2"). A group of
    // 40 still gets two tabs, not three.
    const Case cases[] = {
        {"eighteen", {{u"Prodej"_s, 18}}, {u"Prodej"_s}},
        {"nineteen",
         {{u"Prodej"_s, 19}, {u"Sklad"_s, 2}},
         {u"Prodej;1"_s, u"Prodej;2"_s, u"Sklad"_s}},
        {"forty reports", {{u"Velká"_s, 40}}, {u"Velká;1"_s, u"Velká;2"_s}},
        {"forty-five groups", fortyFive, firstForty},
        {"split at the fortieth tab", splitAtTheEnd, firstForty.mid(0, 39) << u"Velká;1"_s},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        QStringList captions;
        for (const TabEntry& t : tabList(c.groups))
            captions << t.caption;
        EXPECT_EQ(captions, c.captions) << c.name;
    }
}

// The caption alone is ambiguous, since "A;B" looks like group "A" with half "B". The fill
// therefore relies on the separate group and half fields.
TEST(CatalogueListing, TabEntriesKeepGroupAndHalfApartEvenWithASemicolonInTheName) {
    const QList<TabEntry> tabs = tabList({{u"A;B"_s, 3}, {u"C;D"_s, 20}});
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0], (TabEntry{u"A;B"_s, u"A;B"_s, QString()}));
    EXPECT_EQ(tabs[1], (TabEntry{u"C;D;1"_s, u"C;D"_s, u"1"_s}));
    EXPECT_EQ(tabs[2], (TabEntry{u"C;D;2"_s, u"C;D"_s, u"2"_s}));
}

TEST(CatalogueListing, HalvesTakeTheFirstEighteenOrEverythingFromTheNineteenth) {
    struct Case {
        QString half;
        qint64 rows;
        RowRange range;
    };
    // A range is the first row and the row count. Half "2" of 40 rows gives {18, 22}; with 10 rows
    // the count is 0, not -8. An unsplit tab stops at 18 even for 25 rows, which can happen when
    // the table grows after the tab list was made.
    const Case cases[] = {
        {QString(), 5, {0, 5}},  {QString(), 18, {0, 18}}, {QString(), 25, {0, 18}},
        {u"1"_s, 19, {0, 18}},   {u"2"_s, 19, {18, 1}},    {u"2"_s, 40, {18, 22}},
        {u"2"_s, 100, {18, 82}}, {u"2"_s, 10, {18, 0}},    {QString(), 0, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOfHalf(c.half, c.rows), c.range) << c.half.toStdString() << " " << c.rows;
}

TEST(CatalogueListing, ButtonCaptionIsTitleAndNumber) {
    EXPECT_EQ(buttonCaption(u"Adresář zákazníků"_s, u"1"_s), u"Adresář zákazníků (1)"_s);
}

TEST(CatalogueListing, ReportNumberAcceptsWholeNumbersOnly) {
    struct Case {
        QString text;
        std::optional<int> number;
    };
    // Surrounding spaces and a sign are accepted. A value too large for int and digits other than
    // 0 to 9 give no number, just as letters do.
    const Case cases[] = {
        {u"57"_s, 57},
        {u" 57 "_s, 57},
        {u"-3"_s, -3},
        {u"+4"_s, 4},
        {u"abc"_s, std::nullopt},
        {QString(), std::nullopt},
        {u"5a"_s, std::nullopt},
        {u"1.5"_s, std::nullopt},
        {u"+"_s, std::nullopt},
        {u"99999999999"_s, std::nullopt},
        {u"١٢"_s, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportNumber(c.text), c.number) << c.text.toStdString();
}

TEST(CatalogueListing, AskingRepeatsUntilANumberOrCancel) {
    prehledy::ScriptedInteraction person;
    // An empty answer is a wrong value and is asked again; only std::nullopt means cancel.
    person.inputAnswers = {u"abc"_s, QString(), u" 57"_s};
    EXPECT_EQ(askReportNumber(person), 57);
    ASSERT_EQ(person.inputs.size(), 3u);
    for (const prehledy::InputRequest& r : person.inputs) {
        EXPECT_EQ(r.caption, u"Přehledové sestavy"_s);
        EXPECT_EQ(r.prompt, u"Vyhledat přehled:"_s);
        EXPECT_EQ(r.value, QString()); // a wrong value is not offered again
        EXPECT_EQ(r.okButton, u"OK"_s);
        EXPECT_EQ(r.cancelButton, u"Storno"_s);
    }
    prehledy::ScriptedInteraction english;
    english.inputAnswers = {u"3"_s};
    EXPECT_EQ(askReportNumber(english, true), 3);
    EXPECT_EQ(english.inputs.at(0).cancelButton, u"Cancel"_s);

    prehledy::ScriptedInteraction cancelling;
    cancelling.inputAnswers = {u"x"_s, std::nullopt};
    EXPECT_EQ(askReportNumber(cancelling), std::nullopt);
    EXPECT_EQ(cancelling.inputs.size(), 2u);
}

TEST(CatalogueListing, SearchWalkOpensTabsInOrderUntilTheNumberIsFound) {
    // Report 57 is in tabs 3 and 4. The walk must stop at the first, giving tab 3, position 1, and
    // must not open tab 4.
    const QList<QList<int>> ids = {{1, 2}, {7}, {}, {12, 57, 3}, {57}};
    QList<int> opened;
    const auto idsOf = [&](int tab) {
        opened << tab;
        return ids[tab];
    };
    EXPECT_EQ(searchWalk(int(ids.size()), 57, idsOf), (SearchHit{3, 1}));
    EXPECT_EQ(opened, (QList<int>{0, 1, 2, 3}));

    // The lambda appends to the same list, so it is emptied before the walk that finds nothing and
    // has to visit all five tabs.
    opened.clear();
    EXPECT_EQ(searchWalk(int(ids.size()), 99, idsOf), std::nullopt);
    EXPECT_EQ(opened, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(searchWalk(0, 1, idsOf), std::nullopt);
}
