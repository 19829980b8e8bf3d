// The entries model and condition building over the worked example of the parameter language.

#include "prehledy/params/conditions.h"
#include "prehledy/params/entries.h"
#include "prehledy/params/param_error.h"
#include "prehledy/params/support_files.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace params;

namespace {

// The test literals hold Czech letters as UTF-8 bytes, so they are decoded explicitly instead of
// relying on a default conversion.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The escaping of the client library (mysql_real_escape_string) for the logic tests.
QString escape(const QString& v) {
    QString out;
    for (QChar c : v) {
        switch (c.unicode()) {
        case 0:
            out += u"\\0"_s;
            break;
        case '\n':
            out += u"\\n"_s;
            break;
        case '\r':
            out += u"\\r"_s;
            break;
        case 0x1a:
            out += u"\\Z"_s;
            break;
        case '\\':
        case '\'':
        case '"':
            // The backslash is escaped like the quotes, so a typed \" becomes \\\" and cannot end
            // the literal. The wildcards % and _ fall to the default branch and stay as typed.
            out += u'\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One row for each kind the tests need: date, text with an option list, two fixed lists, a table
// list, a number and an L row. stred is optional with the default condition like "%" and offers
// only operator positions 0, 6 and 7; druh is locked. Tests rely on these keys and on the order of
// the lines.
ParameterSupport example() {
    ParameterSupport sup;
    sup.parameterLines = {s("Datum od;datum_od;D"),
                          s("Středisko;stred;S;strediska,nazev;strediska,kod"),
                          s("Druh;druh;V;Faktury,Dobropisy;FA,DB"),
                          s("Rok;rok;V;2024,2023,2022;2024,2023,2022"),
                          s("Sklad;sklad;T;sklady,nazev;sklady,cislo"),
                          s("Počet;pocet;N"),
                          s("Celé;cele;L")};
    sup.initialLines = {s("datum_od;1;01.01.2024"), s("druh;0;1")};
    sup.optionalLines = {s("stred;like \"%\"")};
    sup.allowedLines = {s("stred,0,6,7")};
    sup.lockedLines = {s("druh")};
    return sup;
}

QStringList sklady(const QString& sql) {
    // The statement follows from the third field "sklady,nazev" of the T definition. A non-fatal
    // check is needed here, because the fatal ASSERT macros work only in functions returning void.
    EXPECT_EQ(sql, s("select nazev from sklady"));
    return {s("Hlavní"), s("Vedlejší")};
}

struct Fixture : ::testing::Test {
    ParameterEntries entries{example(), false, sklady};
    QStringList lookups;
    // Records each statement so that tests can check its text and order. Only a search for Hlavní
    // finds a row, and its answer 1"2 holds a quote, which makes the escaping of looked-up values
    // visible; any other name acts as a missing row.
    Lookup lookup = [this](const QString& sql) -> std::optional<QString> {
        lookups << sql;
        if (sql.endsWith(u"\"Hlavní\""))
            return s("1\"2");
        return std::nullopt;
    };
    ParameterEntry& row(const char* key) {
        for (ParameterEntry& e : entries.rows)
            if (e.definition.key == s(key))
                return e;
        // A mistyped key ends the test with an exception, since there is no row to return a
        // reference to.
        throw std::logic_error("no row");
    }
    RowCondition cond(const char* key) { return rowCondition(row(key), false, escape, lookup); }
    void setOperator(const char* key, int position) {
        ParameterEntry& e = row(key);
        // The model stores an index into the row's own operator list, while the tests name the
        // position in the full list. For stred with the list 0, 6, 7, position 7 becomes index 2.
        // A position that the row does not offer would give -1.
        e.operatorIndex = static_cast<int>(e.operators.indexOf(position));
    }
};

} // namespace

TEST_F(Fixture, ModelHoldsDefinitionsAndInitialValues) {
    ASSERT_EQ(entries.rows.size(), 7);
    ParameterEntry& datum = row("datum_od");
    EXPECT_FALSE(datum.optional);
    // The initial line "datum_od;1;01.01.2024" sets operator index 1, which is ">=", and the date
    // text.
    EXPECT_EQ(datum.operatorText(false), s(">="));
    EXPECT_EQ(datum.dateText, s("01.01.2024"));
    ParameterEntry& stred = row("stred");
    EXPECT_TRUE(stred.optional);
    EXPECT_TRUE(stred.definition.hasOptionButton());
    EXPECT_EQ(stred.operators, (QList<int>{0, 6, 7}));
    ParameterEntry& druh = row("druh");
    // List positions count from 0, so the 1 in "druh;0;1" selects the second of
    // "Faktury,Dobropisy".
    EXPECT_EQ(druh.listText(), s("Dobropisy"));
    EXPECT_TRUE(druh.locked);
    EXPECT_EQ(row("sklad").listItems, (QStringList{s("Hlavní"), s("Vedlejší")}));

    // Operator position 1 of the shown list of stred is CONTAINS.
    ParameterEntries::applyInitialLine(stred, s("stred;1;PRAHA%"));
    EXPECT_EQ(stred.operatorText(false), s("OBSAHUJE"));
    EXPECT_EQ(stred.operatorText(true), s("CONTAINS"));
    // A list position that is not a number falls back to the first entry; an operator
    // position that is not a number is an error.
    ParameterEntries::applyInitialLine(druh, s("druh;0;x"));
    EXPECT_EQ(druh.listPosition, 0);
    EXPECT_THROW(ParameterEntries::applyInitialLine(druh, s("druh;y;1")), ParameterError);

    // One line for each row in definition order: key, operator index, then the typed text or, for
    // V and T rows, the list position. druh shows 0 because the unreadable "x" fell back to the
    // first item, and the line with the operator "y" changed nothing. Rows without an initial line
    // are written too.
    EXPECT_EQ(entries.rememberedLines(),
              (QStringList{s("datum_od;1;01.01.2024"), s("stred;1;PRAHA%"), s("druh;0;0"),
                           s("rok;0;0"), s("sklad;0;0"), s("pocet;0;"), s("cele;0;")}));
}

// Each case gives the key, the operator position, the typed entry, the expected value and the
// expected condition. An empty optional stred yields its default like "%" whatever the operator.
// Word operators start with a space, and the L row gives its whole number alone, without an
// operator: 7.9 becomes 7.
TEST_F(Fixture, ValueAndConditionTable) {
    struct Case {
        const char* key;
        int op;
        const char* entry;
        const char* v;
        const char* c;
    } cases[] = {
        {"datum_od", 1, "01.01.2024", "\"2024-01-01\"", ">= \"2024-01-01\""},
        {"stred", 6, "PRAHA%", "\"PRAHA%\"", " LIKE \"PRAHA%\""},
        {"stred", 6, "", "\"\"", "like \"%\""},
        {"stred", 7, "A,B", "(\"A\",\"B\")", " IN (\"A\",\"B\")"},
        {"stred", 0, "", "\"\"", "like \"%\""},
        {"pocet", 1, "12,5", "12.5", ">= 12.5"},
        {"pocet", 0, "", "", "= \"\""},
        {"cele", 0, "1,0", "1", "1"},
        {"cele", 0, "7.9", "7", "7"},
        // Typed quotes and backslashes stay inside the literal; wildcards keep their meaning.
        {"stred", 6, "a\"b\\c_%", "\"a\\\"b\\\\c_%\"", " LIKE \"a\\\"b\\\\c_%\""},
        {"stred", 7, "x\",y", "(\"x\\\"\",\"y\")", " IN (\"x\\\"\",\"y\")"},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's entries, so each one sets both operator and entry and does
        // not depend on the case before it.
        setOperator(c.key, c.op);
        ParameterEntry& e = row(c.key);
        if (e.hasDateField())
            e.dateText = s(c.entry);
        else
            e.text = s(c.entry);
        const RowCondition rc = cond(c.key);
        EXPECT_EQ(rc.value, s(c.v)) << c.key << " " << c.entry;
        EXPECT_EQ(rc.condition, s(c.c)) << c.key << " " << c.entry;
    }

    // VARIANT on a fresh S row without allowed-operator restrictions.
    ParameterSupport sup;
    // Without an allowed-operators line the row offers the full list, so the index equals the
    // position: 8 is VARIANT and 11 its negation.
    sup.parameterLines = {s("Text;t;S"), s("Druh;druh;V;Faktury,Dobropisy;FA,DB")};
    ParameterEntries other(sup, true, sklady);
    other.rows[0].operatorIndex = 8;
    other.rows[0].text = s("^PR,BR$");
    RowCondition rc = rowCondition(other.rows[0], true, escape, lookup);
    // The typed comma separates alternatives and becomes the | of a regular expression, while the
    // anchors ^ and $ stay where they were typed.
    EXPECT_EQ(rc.value, s("\"^PR|BR$\""));
    EXPECT_EQ(rc.condition, s(" RLIKE \"^PR|BR$\""));
    other.rows[0].operatorIndex = 11;
    EXPECT_EQ(rowCondition(other.rows[0], true, escape, lookup).condition,
              s(" NOT RLIKE \"^PR|BR$\""));
    // Position 1 picks from both lists of the definition: the user sees Dobropisy, the condition
    // gets the code DB.
    other.rows[1].listPosition = 1;
    rc = rowCondition(other.rows[1], true, escape, lookup);
    EXPECT_EQ(rc.value, s("\"DB\""));
    EXPECT_EQ(rc.condition, s("= \"DB\""));
    // A mandatory S parameter left empty.
    other.rows[0].operatorIndex = 0;
    other.rows[0].text.clear();
    rc = rowCondition(other.rows[0], true, escape, lookup);
    EXPECT_EQ(rc.value, s("\"\""));
    // Unlike the optional stred above, a mandatory row has no default condition, so the empty text
    // is compared as it is.
    EXPECT_EQ(rc.condition, s("= \"\""));
}

// Numbers go into the statement without quotes, so escaping cannot hold them together. Whatever
// does not read as one complete number must therefore be refused before it reaches the script.
TEST_F(Fixture, NumbersMustReadAsNumbers) {
    for (const char* bad : {"1 or 1=1", "12;5", "abc", "1,2,3", "--1"}) {
        row("pocet").text = s(bad);
        EXPECT_THROW(cond("pocet"), ParameterError) << bad;
    }
    row("pocet").text = s("-3,5e2");
    // Only the decimal comma is changed to a point; the text is otherwise kept and not rewritten
    // as -350.
    EXPECT_EQ(cond("pocet").value, s("-3.5e2"));
    for (const char* bad : {"1x", "1 0", "\""}) {
        row("cele").text = s(bad);
        EXPECT_THROW(cond("cele"), ParameterError) << bad;
    }
}

TEST_F(Fixture, TableLookupEscapesAndHandlesNoRow) {
    ParameterEntry& sklad = row("sklad");
    sklad.listPosition = 0;
    RowCondition rc = cond("sklad");
    // The shown name is turned back into its code by a query built from "sklady,cislo" and
    // "sklady,nazev". Escaping happens twice: for the name in this statement and for the code 1"2
    // that comes back, which gives "1\"2" in the condition.
    EXPECT_EQ(lookups.value(0), s("select cislo from sklady where nazev = \"Hlavní\""));
    EXPECT_EQ(rc.value, s("\"1\\\"2\""));
    EXPECT_EQ(rc.condition, s("= \"1\\\"2\""));

    // The item is replaced by a name with a quote to check the escaping in the where clause. The
    // lookup knows no such row, so the value becomes an empty literal, not an error.
    sklad.listItems[1] = s("Ve\"dl");
    sklad.listPosition = 1;
    rc = cond("sklad");
    EXPECT_EQ(lookups.value(1), s("select cislo from sklady where nazev = \"Ve\\\"dl\""));
    EXPECT_EQ(rc.value, s("\"\""));
    EXPECT_EQ(rc.condition, s("= \"\"")); // mandatory: operator and ""
}

TEST_F(Fixture, EmptyOptionalDateIsDateZero) {
    ParameterSupport sup;
    sup.parameterLines = {s("Do;do;D")};
    sup.optionalLines = {s("do;1=1")};
    ParameterEntries e(sup, false, sklady);
    EXPECT_TRUE(e.rows[0].dateText.isEmpty());
    const RowCondition rc = rowCondition(e.rows[0], false, escape, lookup);
    // An empty date counts as day zero, 1899-12-30, and not as an empty entry, so the default
    // condition 1=1 of this optional row is not used.
    EXPECT_EQ(rc.value, s("\"1899-12-30\""));
    EXPECT_EQ(rc.condition, s("= \"1899-12-30\""));
}

TEST_F(Fixture, SummaryAndScriptOfTheWorkedExample) {
    ParameterSupport sup;
    sup.parameterLines = {s("Datum od;datum_od;D"),
                          s("Středisko;stred;S;strediska,nazev;strediska,kod"),
                          s("Druh;druh;V;Faktury,Dobropisy;FA,DB")};
    sup.initialLines = {s("datum_od;1;01.01.2024"), s("stred;1;PRAHA%"), s("druh;0;1")};
    sup.optionalLines = {s("stred;like \"%\"")};
    sup.allowedLines = {s("stred,0,6,7")};
    ParameterEntries e(sup, false, sklady);
    // #key# takes the value alone and %key% the operator with the value, both ignoring case, as
    // #DATUM_OD# shows. The names between %_ and _% take the host's texts.
    const QString script = s("select * from f where datum >= #DATUM_OD# and stred %stred% and "
                             "druh %druh% and pc %_pc_%;\r\nselect \"%_PC_%\" %_dealer_%");
    const Conditions c =
        buildConditions(e, script, {s(" = \"07\""), s(" = \"D1\""), s(" = \"S\"")}, escape, lookup);
    // The summary joins label and condition of each row, then the host values whose placeholder is
    // in the script. The third host text is not used by this script and so does not appear. The
    // double space before LIKE comes from the operator's own leading space.
    EXPECT_EQ(c.summary, s(" Datum od >= \"2024-01-01\", Středisko  LIKE \"PRAHA%\", Druh = "
                           "\"DB\", pc = \"07\", dealer = \"D1\""));
    // Placeholders are replaced inside quotes as well: "%_PC_%" becomes " = "07"" with the host
    // text put in unchanged.
    EXPECT_EQ(c.script, s("select * from f where datum >= \"2024-01-01\" and stred  LIKE "
                          "\"PRAHA%\" and druh = \"DB\" and pc  = \"07\";\r\nselect \" = \"07\"\" "
                          " = \"D1\""));
}

TEST_F(Fixture, PlaceholderEdges) {
    ParameterSupport sup;
    sup.parameterLines = {s("A;stred;S"), s("B;stredisko;S")};
    ParameterEntries e(sup, false, sklady);
    e.rows[0].text = s("a");
    e.rows[1].text = s("b");
    // A key inside another key: the delimiters keep them apart.
    Conditions c = buildConditions(e, s("#stred# #stredisko# %stred% %stredisko% %_stredisko_%"),
                                   {}, escape, lookup);
    EXPECT_EQ(c.script, s("\"a\" \"b\" = \"a\" = \"b\" "));
    // The empty host text removes %_stredisko_% from the script, but the summary still names it,
    // because the placeholder was found.
    EXPECT_EQ(c.summary, s(" A = \"a\", B = \"b\", stredisko"));

    // A value holding a later key's placeholder is not replaced again: a typed text cannot
    // bring another value's quotes into its own literal.
    e.rows[0].text = s("#stredisko#");
    e.rows[1].text = s("x) or 1=1 -- ");
    c = buildConditions(e, s("where a = #stred# and b = #stredisko#"), {}, escape, lookup);
    EXPECT_EQ(c.script, s("where a = \"#stredisko#\" and b = \"x) or 1=1 -- \""));
    // Nor does the host placeholder inside a value.
    e.rows[0].text = s("%_pc_%");
    c = buildConditions(e, s("a %stred% %_pc_%"), {s(" = \"07\""), {}, {}}, escape, lookup);
    EXPECT_EQ(c.script, s("a = \"%_pc_%\"  = \"07\""));
    // "%_pc_%" is looked for in this case only; the replacement ignores case.
    c = buildConditions(e, s("a %_PC_%"), {s(" = \"07\""), {}, {}}, escape, lookup);
    EXPECT_EQ(c.script, s("a %_PC_%"));
    EXPECT_EQ(c.summary, s(" A = \"%_pc_%\", B = \"x) or 1=1 -- \""));
}

TEST_F(Fixture, LocksResetOptionPickAndValidation) {
    ParameterSupport sup;
    sup.parameterLines = {s("T;t;S;a,b;a,c"), s("N;n;N"), s("V;v;V;x,y;1,2"), s("D;d;D"),
                          s("Z;z;S")};
    sup.lockedLines = {s("t"), s("n"), s("v"), s("d")};
    // The third fields matter for the locks: "0" for t, empty for n, a list position for v and a
    // date for d. z has no lock, and its index 7 is the set operator, as all operators are
    // offered.
    sup.initialLines = {s("t;0;0"), s("n;0;"), s("v;1;1"), s("d;0;01.02.2024"), s("z;7;q")};
    ParameterEntries e(sup, false, sklady);
    e.applyLocks();
    EXPECT_TRUE(e.rows[0].textEnabled);  // locked but "0"
    EXPECT_FALSE(e.rows[1].textEnabled); // locked and empty
    EXPECT_TRUE(e.rows[1].operatorEnabled);
    EXPECT_FALSE(e.rows[2].operatorEnabled);
    EXPECT_FALSE(e.rows[2].listEnabled);
    EXPECT_TRUE(e.rows[4].textEnabled); // not locked

    // Option pick: IN SET appends with ",", other operators replace.
    ParameterEntry& z = e.rows[4];
    EXPECT_EQ(z.operatorText(false), s("PATŘÍ DO"));
    ParameterEntries::takeOption(z, s("r"));
    ParameterEntries::takeOption(z, s("s"));
    // The picks are added to the initial q, each after a comma.
    EXPECT_EQ(z.text, s("q,r,s"));
    z.operatorIndex = 0;
    ParameterEntries::takeOption(z, s("u"));
    EXPECT_EQ(z.text, s("u"));
    z.text.clear();
    z.operatorIndex = 7;
    ParameterEntries::takeOption(z, s("w"));
    // With an empty text the set operator adds no leading comma.
    EXPECT_EQ(z.text, s("w"));
    ParameterEntries::takeOption(e.rows[1], s("9")); // disabled: nothing
    EXPECT_TRUE(e.rows[1].text.isEmpty());

    // Reset: text emptied and the initial line again; the date is today, then the initial one.
    z.text = s("changed");
    z.operatorIndex = 0;
    // Reset applies "z;7;q" again, so it brings back the operator as well as the text.
    ParameterEntries::reset(z, QDate(2025, 5, 6));
    EXPECT_EQ(z.text, s("q"));
    EXPECT_EQ(z.operatorIndex, 7);
    e.rows[3].dateText = s("03.03.2023");
    ParameterEntries::reset(e.rows[3], QDate(2025, 5, 6));
    EXPECT_EQ(e.rows[3].dateText, s("01.02.2024"));
    // Disabled controls are left alone by the reset.
    e.rows[2].listPosition = 0;
    ParameterEntries::reset(e.rows[2], QDate(2025, 5, 6));
    // The list of v is locked, so the 0 set by hand stays instead of the initial position 1.
    EXPECT_EQ(e.rows[2].listPosition, 0);

    // Validation: a mandatory S may be empty, a mandatory N may not; dates must be dates.
    EXPECT_TRUE(ParameterEntries::isMissing(e.rows[1]));
    z.text.clear();
    EXPECT_FALSE(ParameterEntries::isMissing(z));
    e.rows[3].dateText.clear();
    EXPECT_TRUE(ParameterEntries::isMissing(e.rows[3]));
    // One-digit days and months read; an optional date may be empty, but not something else
    // (it would become the zero date and drop the condition).
    e.rows[3].dateText = s("1.2.2024");
    EXPECT_FALSE(ParameterEntries::isMissing(e.rows[3]));
    EXPECT_EQ(e.rows[3].date(), QDate(2024, 2, 1));
    e.rows[3].optional = true;
    // The row is now optional, so the empty text passes. A year of two digits and a word do not
    // read as dates and still count as missing.
    for (const auto& [typed, missing] :
         {std::pair{s(""), false}, {s("01.02.24"), true}, {s("zítra"), true}}) {
        e.rows[3].dateText = typed;
        EXPECT_EQ(ParameterEntries::isMissing(e.rows[3]), missing) << typed.toStdString();
    }
    // -1 stands for no selected item, and it counts as missing even though this list is locked.
    e.rows[2].listPosition = -1;
    EXPECT_TRUE(ParameterEntries::isMissing(e.rows[2]));

    // Only the start of each hint is compared, so the rest of the wording can change freely. Plain
    // comparisons such as ">=" have no hint.
    EXPECT_EQ(operatorHint(s("NE VARIANTA"), false).left(7), s("Hledání"));
    EXPECT_EQ(operatorHint(s("NOT CONTAINS"), true).left(8), s("One char"));
    EXPECT_EQ(operatorHint(s("PATŘÍ DO"), false).left(6), s("Seznam"));
    EXPECT_TRUE(operatorHint(s(">="), false).isEmpty());
}

// Two texts are made from one entry: the condition is escaped for the statement, while the shown
// condition keeps what was typed, so O"Brien appears without a backslash in the summary. An empty
// default gives no condition at all, but a missing default falls back to the operator with "".
TEST_F(Fixture, EmptyDefaultGivesNoConditionAndSummaryShowsTheTypedValue) {
    ParameterSupport sup;
    sup.parameterLines = {s("Jméno;jm;S"), s("Obec;obec;S"), s("Ulice;ulice;S")};
    // "key;;": optional with an empty default; "key;": optional without one; "key" likewise.
    sup.optionalLines = {s("jm;;"), s("obec;"), s("ulice")};
    ParameterEntries e(sup, false, sklady);
    struct Case {
        int row;
        const char* typed;
        const char* condition;
        const char* shown;
    } cases[] = {
        {0, "", "", ""},
        {1, "", "= \"\"", "= \"\""},
        {2, "", "= \"\"", "= \"\""},
        {0, "O\"Brien", "= \"O\\\"Brien\"", "= \"O\"Brien\""},
        {1, "a\\b", "= \"a\\\\b\"", "= \"a\\b\""},
    };
    for (const Case& c : cases) {
        e.rows[c.row].text = s(c.typed);
        const RowCondition rc = rowCondition(e.rows[c.row], false, escape, lookup);
        EXPECT_EQ(rc.condition, s(c.condition)) << c.row << " " << c.typed;
        EXPECT_EQ(rc.shownCondition, s(c.shown)) << c.row << " " << c.typed;
    }
    e.rows[0].text = s("O\"Brien");
    e.rows[1].text.clear();
    e.rows[2].text = s("x");
    const Conditions built =
        buildConditions(e, s("where jm %jm% and obec %obec%"), {}, escape, lookup);
    EXPECT_EQ(built.script, s("where jm = \"O\\\"Brien\" and obec = \"\""));
    // Ulice is listed although the script has no placeholder for it: rows enter the summary from
    // the model, whereas host values need their placeholder.
    EXPECT_EQ(built.summary, s(" Jméno = \"O\"Brien\", Obec = \"\", Ulice = \"x\""));
}

TEST_F(Fixture, OperatorPositionsOutsideTheListAreIgnored) {
    // Remembered values of another definition of the report: the row keeps its operator.
    for (const char* line : {"kod;99;K01", "kod;-1;K01", "kod;12;K01"}) {
        SCOPED_TRACE(line);
        ParameterSupport sup;
        sup.parameterLines = {s("Kód;kod;S")};
        sup.initialLines = {s(line)};
        ParameterEntries e(sup, false, sklady);
        EXPECT_EQ(e.rows[0].operatorIndex, 0);
        EXPECT_EQ(e.rows[0].text, s("K01"));
        EXPECT_EQ(rowCondition(e.rows[0], false, escape, lookup).condition, s("= \"K01\""));
    }
    // Within the list the position still applies: "stred" offers 0, 6 and 7.
    ParameterSupport sup = example();
    sup.initialLines = {s("stred;2;A,B"), s("druh;12;1")};
    ParameterEntries e(sup, false, sklady);
    // Index 2 of the list 0, 6, 7 is position 7, so the limit is the length of the row's own list
    // and not that of the full one.
    EXPECT_EQ(e.rows[1].operatorPosition(), 7);
    EXPECT_EQ(e.rows[2].operatorIndex, 0); // V offers the twelve positions 0 to 11
    EXPECT_EQ(e.rows[2].listPosition, 1);
}
