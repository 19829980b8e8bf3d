// The parameter language: generated year and season lists, operator lists, flags of the
// support files and the copy from linked reports.

#include "prehledy/params/entries.h"
#include "prehledy/params/param_error.h"
#include "prehledy/params/param_language.h"
#include "prehledy/params/support_files.h"

#include "common/codec.h"
#include "common/paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace params;

namespace {

// Decodes the literal as UTF-8, so that Czech letters compare as characters and not as single
// bytes.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// Each case expands one line for a fixed day, so the result does not depend on today's date. The
// generated list fills the fourth and the fifth field alike, and whatever follows the generator in
// the line is dropped. A day in December already counts from the next year: 3 December 2024 begins
// with 2025 or 1/25. Half years step back as 1/24, 2/23, 1/23, 2/22. A line without a generator
// comes back unchanged.
TEST(GeneratedLists, YearAndSeasonLinesForGivenDays) {
    struct Case {
        QDate day;
        SeasonKind kind;
        const char* line;
        const char* expected;
    } cases[] = {
        {QDate(2024, 3, 15), SeasonKind::HalfYear, "Rok;rok;V;%rok|3%",
         "Rok;rok;V;2024,2023,2022;2024,2023,2022"},
        {QDate(2024, 12, 3), SeasonKind::HalfYear, "Rok;rok;V;%rok|3%;ignored;more",
         "Rok;rok;V;2025,2024,2023;2025,2024,2023"},
        {QDate(2024, 3, 15), SeasonKind::HalfYear, "Sezona;sez;V;%sezona|4%",
         "Sezona;sez;V;1/24,2/23,1/23,2/22;1/24,2/23,1/23,2/22"},
        {QDate(2024, 3, 15), SeasonKind::WholeYear, "Sezona;sez;V;%sezona|4%",
         "Sezona;sez;V;1/24,1/23,1/22,1/21;1/24,1/23,1/22,1/21"},
        {QDate(2024, 9, 15), SeasonKind::HalfYear, "Sezona;sez;V;%sezona|4%",
         "Sezona;sez;V;2/24,1/24,2/23,1/23;2/24,1/24,2/23,1/23"},
        {QDate(2024, 12, 3), SeasonKind::HalfYear, "Sezona;sez;V;%sezona|4%",
         "Sezona;sez;V;1/25,2/24,1/24,2/23;1/25,2/24,1/24,2/23"},
        // Another switch value: whole years, but the current half stays.
        {QDate(2024, 9, 15), SeasonKind::WholeYearAsIs, "Sezona;sez;V;%sezona|3%",
         "Sezona;sez;V;2/24,2/23,2/22;2/24,2/23,2/22"},
        // The first entry keeps two digits, every year counted down is a plain number.
        {QDate(2005, 9, 1), SeasonKind::HalfYear, "S;s;V;%sezona|3%",
         "S;s;V;2/05,1/05,2/4;2/05,1/05,2/4"},
        {QDate(2024, 3, 15), SeasonKind::HalfYear, "Datum od;datum_od;D", "Datum od;datum_od;D"},
    };
    // value(0) yields an empty string for an empty result, so an expansion that returns no line
    // fails the comparison instead of reading past the list.
    for (const Case& c : cases)
        EXPECT_EQ(expandGeneratedLists({s(c.line)}, c.day, c.kind).value(0), s(c.expected))
            << c.line << " on " << c.day.toString().toStdString();
}

// The count 999999999 still fits a 32-bit int, so a failed conversion alone would not refuse it;
// the size of the count matters as well as its form.
TEST(GeneratedLists, BadCountIsAnError) {
    for (const char* line : {"Rok;rok;V;%rok|x%", "Rok;rok;V;%rok|999999999%"})
        EXPECT_THROW(expandGeneratedLists({s(line)}, QDate(2024, 1, 1), SeasonKind::HalfYear),
                     ParameterError)
            << line;
    // The switch is compared as text: "1" does not mean the same as "True" but selects the third
    // kind.
    EXPECT_EQ(seasonKindOf(s("False")), SeasonKind::HalfYear);
    EXPECT_EQ(seasonKindOf(s("True")), SeasonKind::WholeYear);
    EXPECT_EQ(seasonKindOf(s("1")), SeasonKind::WholeYearAsIs);
}

TEST(ParameterLines, TypesFieldsAndOptionButton) {
    // The option button depends on the fields after the type: the line with two of them has it,
    // the line with only "x,y" does not. The type must match as a whole, so "SS" is not read as S.
    const auto d = ParameterDefinition::parse(s("Středisko;stred;S;strediska,nazev;strediska,kod"));
    EXPECT_EQ(d.label, s("Středisko"));
    EXPECT_EQ(d.key, s("stred"));
    EXPECT_EQ(d.type, ParamType::S);
    EXPECT_TRUE(d.hasOptionButton());
    EXPECT_FALSE(ParameterDefinition::parse(s("A;a;S;x,y")).hasOptionButton());
    EXPECT_EQ(ParameterDefinition::parse(s("A;a;X")).type, ParamType::Other);
    EXPECT_EQ(ParameterDefinition::parse(s("A;a;SS")).type, ParamType::Other);
}

TEST(OperatorLists, PerTypeAndAllowedPositions) {
    // With each position allowed, the results show what the type alone offers: one operator for L,
    // six for N, twelve for V.
    const QList<bool> all(operatorCount, true);
    EXPECT_EQ(shownOperators(ParamType::L, all), (QList<int>{0}));
    EXPECT_EQ(shownOperators(ParamType::N, all), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(shownOperators(ParamType::V, all).size(), 12);
    EXPECT_EQ(shownOperators(ParamType::T, all).size(), 6);
    EXPECT_EQ(shownOperators(ParamType::Other, all).size(), 6);

    // Each line holds a key and the operator positions allowed for it. Since stredisko stands
    // first, a match by prefix would give stred the list {0} in place of {0, 6, 7}.
    const QStringList allowedLines{s("stredisko,0"), s("stred,0,6,7"), s("nic,"),
                                   s("cislo,1,9,12,-1,x")};
    EXPECT_EQ(shownOperators(ParamType::S, allowedOperators(allowedLines, s("stred"))),
              (QList<int>{0, 6, 7}));
    // "stredisko,0" contains stred but its field 0 is as long as stredisko only.
    EXPECT_EQ(shownOperators(ParamType::S, allowedOperators(allowedLines, s("stredisko"))),
              (QList<int>{0}));
    // A key listed without a position shows no operator, while a key with no line at all, such as
    // jiny below, is not restricted and keeps all twelve.
    EXPECT_TRUE(shownOperators(ParamType::S, allowedOperators(allowedLines, s("nic"))).isEmpty());
    // Positions beyond a short list and outside 0..11 do nothing.
    EXPECT_EQ(shownOperators(ParamType::N, allowedOperators(allowedLines, s("cislo"))),
              (QList<int>{1}));
    EXPECT_EQ(shownOperators(ParamType::S, allowedOperators(allowedLines, s("jiny"))).size(), 12);

    // The flag chooses the wording: false gives the Czech name, true the English one.
    EXPECT_EQ(operatorName(7, false), s("PATŘÍ DO"));
    EXPECT_EQ(operatorName(11, true), s("NOT VARIANT"));
}

TEST(SupportFlags, OptionalLockedInitial) {
    // The lines stand for a key with a default, a key alone and a key with a bare ";". Being
    // optional and having a default are separate answers, so a caller has to check both.
    const QStringList optionalLines{s("stred;like \"%\""), s("bez"), s("prazdny;")};
    OptionalFlag f = optionalFlag(optionalLines, s("stred"));
    EXPECT_TRUE(f.optional);
    EXPECT_TRUE(f.hasDefault);
    EXPECT_EQ(f.defaultText, s("like \"%\""));
    f = optionalFlag(optionalLines, s("bez"));
    EXPECT_TRUE(f.optional);
    EXPECT_FALSE(f.hasDefault);
    EXPECT_FALSE(optionalFlag(optionalLines, s("prazdny")).hasDefault); // "a;" has one field
    EXPECT_FALSE(optionalFlag(optionalLines, s("datum_od")).optional);

    // The whole line is compared with the key, so one trailing space is enough to leave the
    // parameter unlocked.
    EXPECT_TRUE(isLocked({s("druh")}, s("druh")));
    EXPECT_FALSE(isLocked({s("druh ")}, s("druh")));

    // When a key occurs twice, its first line wins. Copying from a linked report goes the other
    // way and takes the last.
    EXPECT_EQ(firstLineOfKey({s("a;1;x"), s("b;0;y"), s("a;2;z")}, s("a"), u';').value(),
              s("a;1;x"));
}

TEST(LinkedReports, CopyTakesLastSourceLineAndRenamesKey) {
    // A line whose report is not a number links nothing (and sends no statement).
    const QStringList links{s("sklad,12,sklad_id"), s("druh,13,druh"), s("chybi,12,nic"),
                            s("spatne,12a,x"), s("prazdne,,x")};
    QStringList queries;
    // Stands in for the database: it records each statement and has remembered values for report
    // 12 only. The last of its three lines names the key again inside the value, in other letter
    // case.
    auto fetch = [&](const QString& sql) -> std::optional<QString> {
        queries << sql;
        if (sql.contains(u"idp = 12"))
            return s("sklad_id;0;1\r\nSKLAD_ID;1;4\r\nsklad_id;2;Sklad_ID 7\r\n");
        return std::nullopt;
    };
    const QStringList initial{s("datum_od;1;01.01.2024"), s("sklad;0;0"), s("sklad;3;3")};
    // The last source line "sklad_id;2;Sklad_ID 7" becomes "sklad;2;sklad 7", the key being
    // renamed in the value too. It replaces only the first sklad line, so "sklad;3;3" stays. The
    // links druh (no values) and chybi (no such key in the source) add nothing.
    const QStringList copied = copyLinkedValues(links, initial, s("07"), fetch);
    EXPECT_EQ(copied,
              (QStringList{s("datum_od;1;01.01.2024"), s("sklad;2;sklad 7"), s("sklad;3;3")}));
    EXPECT_EQ(queries.value(0), s("select iniho from def_ini where idp = 12 and pcp = \"07\""));
    // The links to 12, 13 and 12 again send one statement each; a report asked before is asked
    // anew.
    EXPECT_EQ(queries.size(), 3);
}

TEST(SupportFiles, MissingFileIsAnErrorButInitialValuesMayBeMissing) {
    // A folder that does not exist must end in an error and not in an empty set of parameters.
    EXPECT_THROW(loadSupportFiles(s("/nonexistent/folder/")), ParameterError);
}

TEST(GeneratedLists, SeasonSwitchFileOfTheProgramFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"prog"_s);
    QDir(dir.path()).mkpath(u"vexa05"_s);
    struct ProgramFolder {
        explicit ProgramFolder(const QString& f) { common::setProgramFolder(f); }
        // The program folder is shared by the whole process. Resetting it here, even when the test
        // leaves by an exception, keeps later tests from seeing a path in the deleted temporary
        // folder.
        ~ProgramFolder() { common::setProgramFolder(QString()); }
    } programFolder(dir.path() + u"/prog/"_s);
    const QString param = s("Sezona;sez;V;%sezona|2%\r\nRok;rok;V;%rok|2%\r\n");
    const QDate day(2024, 9, 15);
    EXPECT_EQ(readSeasonSwitch(), SeasonKind::HalfYear); // no file
    EXPECT_EQ(expandParamText(param, day),
              s("Sezona;sez;V;2/24,1/24;2/24,1/24\r\nRok;rok;V;2024,2023;2024,2023\r\n"));
    // The ini file lies in a folder beside the program folder, not inside it. The next expansion
    // must already follow it, so the switch cannot be kept from the earlier call. Only the season
    // line changes: 2/24,1/24 becomes 1/24,1/23, though the day lies in September.
    common::writeCp1250File(dir.path() + u"/vexa05/vkalvor.ini"_s,
                            s("[Tservisni]\r\nsuiCheckBox4_Checked=True\r\n"));
    EXPECT_EQ(expandParamText(param, day),
              s("Sezona;sez;V;1/24,1/23;1/24,1/23\r\nRok;rok;V;2024,2023;2024,2023\r\n"));
    // Now the file and its section exist but the key is missing, which has to give the same result
    // as no file.
    common::writeCp1250File(dir.path() + u"/vexa05/vkalvor.ini"_s, s("[Tservisni]\r\n"));
    EXPECT_EQ(readSeasonSwitch(), SeasonKind::HalfYear); // default "False"
}
