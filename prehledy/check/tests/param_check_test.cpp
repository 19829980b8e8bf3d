// The parameter texts, the editing list, the output paths and the XML templates of a definition
// checked against a database of the test's own.

#include "prehledy/check/catalogue_check.h"
#include "prehledy/check/param_check.h"

#include "testsupport/test_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using check::Severity;

namespace {

using Columns = std::map<QString, QString>;

// Each text given becomes a column that is not NULL, even an empty one, so a test can tell an
// emptied column from one it leaves out, which is not inserted at all.
check::Definition definitionOf(const Columns& columns) {
    check::Definition d;
    d.id = 1;
    d.title = u"Test"_s;
    for (const auto& [name, text] : columns) {
        check::Definition::Column c;
        c.null = false;
        c.text = text;
        // Kept in step with the text as its UTF-8 form, since a column carries both.
        c.bytes = text.toUtf8();
        d.columns.insert(name, c);
    }
    return d;
}

// A definition with no fault: the parameters of the parameter language's worked example, an
// editing line, a PDF copy and the XML worked example (prefix mode).
Columns cleanColumns(const QString& folder) {
    // The texts lean on one another and on the tables of SetUpTestSuite(). The initial values name
    // parameters of param; positions count from 0, so sklad;0;1 is the second of the two rows in
    // sklady; the copied value points to key sklad_id of definition 12 in def_prehledy; the
    // editing lines need the field id in the main query. A change to one text can therefore raise
    // a finding in another, and each test here expects none from the unchanged set.
    return {
        {u"param"_s, u"Datum od;datum_od;D\r\n"
                     u"Středisko;stred;S;strediska,nazev;strediska,kod\r\n"
                     u"Druh;druh;V;Faktury,Dobropisy;FA,DB\r\n"
                     u"Rok;rok;V;%rok|3%\r\n"
                     u"Sklad;sklad;T;sklady,nazev;sklady,cislo\r\n"
                     u"Počet;pocet;N"_s},
        {u"iniho"_s, u"datum_od;1;01.01.2024\r\ndruh;0;1\r\nsklad;0;1\r\npocet;0;12,5"_s},
        {u"nepovin_param"_s, u"stred;like \"%\""_s},
        {u"povol_operator"_s, u"stred,0,6,7"_s},
        {u"zamceny_param"_s, u"druh"_s},
        {u"kopie_ini_hodnot"_s, u"sklad,12,sklad_id"_s},
        {u"editace"_s,
         u"Cena|polozky|id|cena|id|N\r\nDruh|polozky|id|druh|id|V|sklady,nazev,cislo"_s},
        {u"pdf_cesta"_s, folder + u"/pdf/prehled.pdf"_s},
        {u"generovat_xls"_s, u"A"_s},
        {u"xls_cesta"_s, folder + u"/prodej.xls"_s},
        {u"xml_generace"_s, u"A"_s},
        {u"xml_cesta"_s, folder + u"/xml/doklady.xml"_s},
        {u"xml_hlava"_s, u"<?xml version='1.0' encoding='UTF-8'?>\r\n"
                         u"<doklady rok='%pocet%' prvni='%fa_cislo%'>"_s},
        {u"xml_telo"_s, u"<faktura cislo='%fa_cislo%' odberatel='%fa_odberatel%'/>\r\n"
                        u"<polozka doklad='%pol_doklad%' nazev='%pol_nazev%' "
                        u"mnozstvi='%pol_mnozstvi%'/>"_s},
        {u"xml_pata"_s, u"</doklady>"_s},
    };
}

// The database and its schema are made once and shared by all tests of the suite, while the folder
// for the output paths is new for each test.
class ParamCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        database_ = std::make_unique<testsupport::TestDatabase>(u"check_params"_s);
        // An assertion here would not keep the tests from running, so the failure is left to
        // SetUp(), which checks the database again before each test.
        if (!database_->ok())
            return;
        db::Connection& c = database_->connection();
        // The cases count on these rows: sklady has two, so position 2 lies beyond them, and
        // def_prehledy knows definition 12 but not 99.
        for (const char* sql :
             {"create table strediska (kod char(3), nazev varchar(40))",
              "create table sklady (cislo int, nazev varchar(40))",
              "insert into sklady values (1, 'Hlavní'), (2, 'Výdejna')",
              "create table polozky (id int, cena decimal(10,2), druh varchar(10))",
              "create table def_prehledy (id int, param text)",
              "insert into def_prehledy values (12, 'Sklad;sklad_id;T;sklady,nazev;sklady,cislo')",
              "create table fa (cislo int, odberatel varchar(20))",
              "insert into fa values (101, 'Alfa'), (102, 'Beta')",
              "create table pol (doklad int, nazev varchar(20), mnozstvi int)",
              "insert into pol values (101, 'Šroub', 10), (102, 'Matice', 4)"})
            c.execute(QString::fromUtf8(sql));
        // Loaded after the statements above, so that it knows their tables. A table added later in
        // the suite would be missing from it.
        schema_ = std::make_unique<check::Schema>(check::Schema::load(c));
    }
    static void TearDownTestSuite() {
        // Released in the reverse order of their making, the schema before the database it was
        // loaded from.
        schema_.reset();
        database_.reset();
    }
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running. That matters because
        // schema_ is still null when the database could not be made, and context() dereferences
        // it.
        ASSERT_TRUE(database_->ok());
        ASSERT_TRUE(folder_.isValid());
    }

    check::CheckContext context() {
        check::CheckContext c{database_->connection(), *schema_, {}, {}};
        // A fixed day keeps the results the same whenever the tests run.
        c.today = QDate(2024, 3, 15);
        return c;
    }

    // Every check of this file over the definition.
    QList<check::Finding> findingsOf(const check::Definition& d, check::CheckContext& c,
                                     const check::QueryColumns& columns) {
        // Has to be declared before findings, which is built on it and puts the results of the
        // four checks here. They stand in the order of the calls, parameters first, and
        // EnglishTexts relies on that.
        QList<check::Finding> all;
        check::Findings findings(all);
        check::checkParameters(d, c, findings);
        // Stands in for the object names of a template. The editing lines Cena and Druh find
        // MemoCena and MemoDruh; a line named cena finds nothing, since the letter case counts.
        check::checkEditingList(d, {u"MemoCena"_s, u"MemoDruh"_s, u"Memo1"_s}, columns, c,
                                findings);
        check::checkOutputPaths(d, c, findings);
        check::checkXmlTemplates(d, c, findings);
        return all;
    }
    // Lays the changes over the clean definition: a column named in them replaces the clean text
    // or is added, the others stay. A finding in the result can thus be put down to the change.
    QList<check::Finding> findingsOf(const Columns& changes, bool mainColumnsKnown = true) {
        Columns columns = cleanColumns(folder_.path());
        for (const auto& [name, text] : changes)
            columns[name] = text;
        check::CheckContext c = context();
        check::QueryColumns query;
        // Spelled ID although the editing lines say id, so the clean definition also shows that
        // letter case does not matter for this field. When the flag is false, main stays unset and
        // the key field cannot be checked.
        if (mainColumnsKnown)
            query.main = QStringList{u"ID"_s, u"nazev"_s};
        return findingsOf(definitionOf(columns), c, query);
    }

    static std::unique_ptr<testsupport::TestDatabase> database_;
    static std::unique_ptr<check::Schema> schema_;
    QTemporaryDir folder_;
};

std::unique_ptr<testsupport::TestDatabase> ParamCheck::database_;
std::unique_ptr<check::Schema> ParamCheck::schema_;

// Gives one line per finding, for the messages of failed checks.
QString describe(const QList<check::Finding>& findings) {
    QString text;
    for (const check::Finding& f : findings)
        text += f.kind + u' ' + check::severityName(f.severity) + u' ' + f.where + u": "_s +
                f.text + u'\n';
    return text;
}

TEST_F(ParamCheck, CleanDefinitionHasNoFindings) {
    // No changes at all: this is the ground the other tests stand on, since they expect the one
    // finding of their own change and nothing else.
    const QList<check::Finding> findings = findingsOf({});
    EXPECT_TRUE(findings.isEmpty()) << describe(findings).toStdString();
    // The table mode of the XML example, and no XML, no XLS and no PDF copy at all.
    for (const Columns& changes :
         {Columns{{u"xml_table"_s, u"fa"_s},
                  {u"xml_hlava"_s, u"<doklady rok='%POCET%'>"_s},
                  {u"xml_telo"_s, u"<faktura>\r\n<cislo>%CISLO%</cislo>\r\n</faktura>"_s}},
          Columns{{u"xml_generace"_s, u"N"_s},
                  {u"xml_cesta"_s, QString()},
                  {u"generovat_xls"_s, u"a"_s},
                  {u"xls_cesta"_s, u"D:\\nikde.xls"_s},
                  {u"pdf_cesta"_s, QString()}}}) {
        // The first set shows that placeholders match in capitals too and that body lines without
        // a placeholder are fine once xml_table names the table. The second has a small a in
        // generovat_xls and an XLS path on a drive without a key; no finding shows that the small
        // letter does not switch the XLS path on.
        const QList<check::Finding> other = findingsOf(changes);
        EXPECT_TRUE(other.isEmpty()) << describe(other).toStdString();
    }
}

// Only these parameter lines: the texts that name the example's parameters are emptied (and the
// XML head that names one is not checked).
Columns onlyParameters(const QString& lines, Columns more = {}) {
    // emplace() leaves an entry that is already there alone, so a text the caller passes in more
    // wins over the emptied one.
    for (const char* column :
         {"iniho", "nepovin_param", "povol_operator", "zamceny_param", "kopie_ini_hodnot"})
        more.emplace(QString::fromUtf8(column), QString());
    more.emplace(u"param"_s, lines);
    // The head of the clean XML names the parameter pocet, which these lines no longer define, and
    // would otherwise add a second finding.
    more.emplace(u"xml_generace"_s, u"N"_s);
    return more;
}

// One fault laid over the clean definition, and the single finding it has to give.
struct Case {
    // Shown when a check fails. The words "letter case" in it also select the case that is left
    // out on servers that fold table names.
    const char* name;
    Columns changes;
    QString kind;
    Severity severity;
    // The column, and after the colon the line counted from 1 with blank lines included: the
    // doubled key stands after an empty line and is reported at param:3. A finding about the
    // column as a whole has no number, as with xml_cesta.
    QString where;
    // Left empty it fits any text, because every string contains the empty one.
    QString says = {}; // a piece of the text
    // False only where the columns of the main query are to be unknown, which turns the check of
    // the key field into "not checked".
    bool mainColumnsKnown = true;
};

// Runs the checks once per case over a newly built definition, so that no case sees the changes of
// another.
TEST_F(ParamCheck, EachFaultIsOneFinding) {
    using namespace check::kind;
    const QString iniho = u"iniho"_s, editace = u"editace"_s;
    // Positions count from 0. The allowed list stred,0,6,7 holds three operators, so position 3 is
    // beyond it; druh has two fixed entries, so 2 is too far; %rok|3% makes three, so 3 is too
    // far. A position beyond a fixed or generated list is an error, beyond the rows of a table
    // only a warning. The table that uvod makes is "not checked" here, because these checks run
    // without the SQL check that would learn its columns.
    const Case cases[] = {
        {"no key", onlyParameters(u"Bez klíče;;S"_s), parameterLine, Severity::Error, u"param:1"_s},
        {"unknown type letter", onlyParameters(u"Poznámka;pozn;X"_s), parameterLine,
         Severity::Warning, u"param:1"_s, u"„X“"_s},
        {"key twice", onlyParameters(u"A;a;S\r\n\r\nB;a;S"_s), parameterLine, Severity::Error,
         u"param:3"_s, u"param:1"_s},
        {"fewer values than entries", onlyParameters(u"Druh;druh;V;Faktury,Dobropisy;FA"_s),
         parameterLine, Severity::Error, u"param:1"_s},
        {"count not a whole number", onlyParameters(u"Rok;rok;V;%rok|tri%"_s), generatedList,
         Severity::Error, u"param:1"_s, u"tri"_s},
        {"count below one", onlyParameters(u"Sezóna;sez;V;%sezona|0%"_s), generatedList,
         Severity::Warning, u"param:1"_s},
        {"option list column missing",
         onlyParameters(u"Středisko;stred;S;strediska,nazev;strediska,zkratka"_s), optionSource,
         Severity::Warning, u"param:1"_s, u"„zkratka“"_s},
        {"value list table missing",
         onlyParameters(u"Sklad;sklad;T;sklady_stare,nazev;sklady,cislo"_s), optionSource,
         Severity::Error, u"param:1"_s, u"„sklady_stare“"_s},
        {"value list table in another letter case",
         onlyParameters(u"Sklad;sklad;T;Sklady,nazev;sklady,cislo"_s), optionSource,
         Severity::Error, u"param:1"_s, u"existuje „sklady“"_s},
        {"condition column missing in the lookup table",
         onlyParameters(u"Sklad;sklad;T;sklady,nazev;polozky,id"_s), optionSource, Severity::Error,
         u"param:1"_s, u"„nazev“"_s},
        {"value list table made by uvod",
         onlyParameters(u"Sklad;sklad;T;_sk,nazev;sklady,cislo"_s,
                        {{u"uvod"_s, u"create temporary table _sk select * from sklady;"_s}}),
         optionSource, Severity::NotChecked, u"param:1"_s, u"uvod"_s},
        {"initial value of no parameter",
         {{iniho, u"datum_od;1;01.01.2024\r\nnic;0;x"_s}},
         initialValue,
         Severity::Warning,
         u"iniho:2"_s},
        {"operator position not a whole number",
         {{iniho, u"datum_od;jedna;01.01.2024"_s}},
         initialValue,
         Severity::Error,
         u"iniho:1"_s},
        {"operator position beyond the allowed list",
         {{iniho, u"stred;3;x"_s}},
         initialValue,
         Severity::Warning,
         u"iniho:1"_s,
         u"operátorů 3"_s},
        {"date that is no date",
         {{iniho, u"datum_od;1;31.02.2024"_s}},
         initialValue,
         Severity::Error,
         u"iniho:1"_s},
        {"number that is no number",
         {{iniho, u"pocet;0;12 kusů"_s}},
         initialValue,
         Severity::Error,
         u"iniho:1"_s},
        {"position beyond a fixed list",
         {{iniho, u"druh;0;2"_s}},
         initialValue,
         Severity::Error,
         u"iniho:1"_s},
        {"position beyond the rows of a table",
         {{iniho, u"sklad;0;2"_s}},
         initialValue,
         Severity::Warning,
         u"iniho:1"_s,
         u"položek 2"_s},
        {"position of the generated list",
         {{iniho, u"rok;0;3"_s}},
         initialValue,
         Severity::Error,
         u"iniho:1"_s,
         u"položek 3"_s},
        {"optional parameter that does not exist",
         {{u"nepovin_param"_s, u"nic;x"_s}},
         parameterLine,
         Severity::Warning,
         u"nepovin_param:1"_s},
        {"locked line with a blank",
         {{u"zamceny_param"_s, u"druh "_s}},
         parameterLine,
         Severity::Warning,
         u"zamceny_param:1"_s,
         u"mezery"_s},
        {"operator position beyond 11",
         {{u"povol_operator"_s, u"stred,0,6,12"_s}},
         parameterLine,
         Severity::Warning,
         u"povol_operator:1"_s,
         u"„12“"_s},
        {"every operator removed",
         {{u"povol_operator"_s, u"stred,0,6,7\r\ndatum_od,7"_s}, {iniho, u"druh;0;1"_s}},
         parameterLine,
         Severity::Error,
         u"param:1"_s},
        {"linked definition missing",
         {{u"kopie_ini_hodnot"_s, u"sklad,99,sklad_id"_s}},
         parameterLine,
         Severity::Warning,
         u"kopie_ini_hodnot:1"_s,
         u"99"_s},
        {"linked key missing",
         {{u"kopie_ini_hodnot"_s, u"sklad,12,sklad"_s}},
         parameterLine,
         Severity::Warning,
         u"kopie_ini_hodnot:1"_s},
        {"editing table missing",
         {{editace, u"Cena|polozky_old|id|cena|id|N"_s}},
         editingLine,
         Severity::Error,
         u"editace:1"_s},
        {"editing column missing",
         {{editace, u"\r\nCena|polozky|id|castka|id|N"_s}},
         editingLine,
         Severity::Error,
         u"editace:2"_s,
         u"„castka“"_s},
        {"key field not in the main query",
         {{editace, u"Cena|polozky|id_pol|cena|id|N"_s}},
         editingLine,
         Severity::Error,
         u"editace:1"_s,
         u"„id_pol“"_s},
        {"main query's columns unknown",
         {{editace, u"Cena|polozky|id|cena|id|N"_s}},
         editingLine,
         Severity::NotChecked,
         u"editace:1"_s,
         {},
         false},
        {"memo the template lacks",
         {{editace, u"cena|polozky|id|cena|id|N"_s}},
         editingLine,
         Severity::Warning,
         u"editace:1"_s},
        {"unknown value type",
         {{editace, u"Cena|polozky|id|cena|id|X"_s}},
         editingLine,
         Severity::Warning,
         u"editace:1"_s},
        {"option source's column missing",
         {{editace, u"Druh|polozky|id|druh|id|V|sklady,nazev,kod"_s}},
         editingLine,
         Severity::Error,
         u"editace:1"_s,
         u"„kod“"_s},
        {"XML without a file name",
         {{u"xml_cesta"_s, {}}},
         outputPath,
         Severity::Error,
         u"xml_cesta"_s},
        {"XML unknown placeholder",
         {{u"xml_telo"_s, u"<faktura cislo='%fa_cislo%' datum='%fa_datum%'/>"_s}},
         xmlPlaceholder,
         Severity::Warning,
         u"xml_telo:1"_s,
         u"%datum%"_s},
        {"XML placeholder of a list parameter",
         {{u"xml_pata"_s, u"</doklady druh='%DRUH%'>"_s}},
         xmlPlaceholder,
         Severity::Warning,
         u"xml_pata:1"_s,
         u"typu V"_s},
        {"XML without a prefix and a table",
         {{u"xml_telo"_s, u"<faktura>%cislo%</faktura>"_s}},
         xmlPlaceholder,
         Severity::Error,
         u"xml_telo:1"_s,
         u"(prefix?)"_s},
        {"XML body line without a table",
         {{u"xml_telo"_s, u"<faktura cislo='%fa_cislo%'/>\r\n<konec/>"_s}},
         xmlPlaceholder,
         Severity::Error,
         u"xml_telo:2"_s},
        {"XML table missing",
         {{u"xml_table"_s, u"faktury"_s}, {u"xml_telo"_s, u"<f>%cislo%</f>"_s}},
         xmlPlaceholder,
         Severity::Error,
         u"xml_table"_s,
         u"„faktury“"_s},
        {"XML table made by xml_sql",
         {{u"xml_sql"_s, u"drop table if exists xt; create table xt select * from fa;"_s},
          {u"xml_telo"_s, u"<f c='%xt_cislo%'/>"_s}},
         xmlPlaceholder,
         Severity::NotChecked,
         u"xml_telo:1"_s,
         u"xml_sql"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QString::fromUtf8(c.name).contains(u"letter case"_s) && schema_->foldsNames())
            continue; // a server that folds table names finds the table
        const QList<check::Finding> findings = findingsOf(c.changes, c.mainColumnsKnown);
        // Exactly one, so a fault must not drag further findings along. A wrong count ends the
        // whole test at this case, which also protects first() below from an empty list.
        ASSERT_EQ(findings.size(), 1) << describe(findings).toStdString();
        const check::Finding& f = findings.first();
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.severity, c.severity);
        EXPECT_EQ(f.where, c.where);
        EXPECT_TRUE(f.text.contains(c.says)) << f.text.toStdString();
    }
}

// Checks paths that are mapped through drives as well as plain ones. The one good case leads into
// folders that do not exist yet, which is no fault.
TEST_F(ParamCheck, OutputPathsThroughDrivesAndFolders) {
    const QString folder = folder_.path();
    // A plain file under a name that one of the paths uses as a folder.
    QFile blocker(folder + u"/soubor"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // When error is false the path must give no finding, and says is not used.
    struct PathCase {
        const char* name;
        QString path;
        bool error;
        QString says;
    };
    // Only C is mapped, to the test's folder, so the first path becomes Export/Nove below it,
    // while D and the UNC root have no key. The path below /proc/1 stands for a folder where not
    // even root can create anything.
    const PathCase cases[] = {
        {"drive with a key", u"C:\\Export\\Nove\\prehled.pdf"_s, false, {}},
        {"drive without a key", u"D:\\Export\\prehled.pdf"_s, true, u"[Drives]"_s},
        {"UNC root without a key", u"\\\\server\\share\\prehled.pdf"_s, true, u"[Drives]"_s},
        {"a file in the way", folder + u"/soubor/pod/prehled.pdf"_s, true, u"je soubor"_s},
        {"a folder no one may write to", u"/proc/1/vystup/prehled.pdf"_s, true,
         u"nelze zapisovat"_s},
        {"the target is a folder", folder, true, u"je složka"_s},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable hides the method of the same name already in its own initialiser, hence
        // this->. A new context per case keeps the drives of one out of the next.
        check::CheckContext context = this->context();
        context.drives.add(u"C"_s, folder);
        QList<check::Finding> all;
        check::Findings findings(all);
        // The definition has no other column, so a finding can only come from this path.
        check::checkOutputPaths(definitionOf({{u"pdf_cesta"_s, c.path}}), context, findings);
        if (!c.error) {
            EXPECT_TRUE(all.isEmpty()) << describe(all).toStdString();
            continue;
        }
        ASSERT_EQ(all.size(), 1) << describe(all).toStdString();
        EXPECT_EQ(all.first().kind, check::kind::outputPath);
        EXPECT_EQ(all.first().severity, Severity::Error);
        EXPECT_EQ(all.first().where, u"pdf_cesta"_s);
        EXPECT_TRUE(all.first().text.contains(c.says)) << all.first().text.toStdString();
    }
    // Nothing was created on the way.
    EXPECT_FALSE(QFileInfo::exists(folder + u"/Export"_s));
    EXPECT_FALSE(QFileInfo::exists(folder + u"/pdf"_s));
}

TEST_F(ParamCheck, FolderWithoutTheRightToWrite) {
    // Permission bits do not hold root back, so the folder below would not be locked for it.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    const QString locked = folder_.path() + u"/zamceno"_s;
    ASSERT_TRUE(QDir().mkdir(locked));
    // Reading and entering stay allowed, only writing is taken away, so the check can look into
    // the folder but nothing could be created there.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    check::CheckContext context = this->context();
    QList<check::Finding> all;
    check::Findings findings(all);
    // The folder a does not exist, so the check has to go up to the nearest one that does. The
    // text must name that locked folder.
    check::checkOutputPaths(
        definitionOf({{u"generovat_xls"_s, u"A"_s}, {u"xls_cesta"_s, locked + u"/a/prodej.xls"_s}}),
        context, findings);
    // Given back before the first ASSERT that could leave the test, so the folder is not still
    // locked when folder_ is removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(all.size(), 1) << describe(all).toStdString();
    EXPECT_EQ(all.first().where, u"xls_cesta"_s);
    EXPECT_TRUE(all.first().text.contains(locked));
}

TEST_F(ParamCheck, EnglishTexts) {
    check::CheckContext c = context();
    c.english = true;
    Columns columns = cleanColumns(folder_.path());
    // The operator position x is not a whole number, the same kind of fault as "jedna" in the
    // cases above, now asked for in English.
    columns[u"iniho"_s] = u"datum_od;x;01.01.2024"_s;
    // The empty query columns leave the main query unknown, so the editing list adds findings of
    // its own. For that reason the test looks at the first one only, which comes from the
    // parameters.
    const QList<check::Finding> findings = findingsOf(definitionOf(columns), c, {});
    ASSERT_FALSE(findings.isEmpty());
    EXPECT_TRUE(findings.first().text.contains(u"conversion error"_s))
        << findings.first().text.toStdString();
}

// Through the whole check: a table that a script makes is checked by the columns the SQL check
// learned of it (an option list over uvod's table, the XML templates over xml_sql's), and is
// "not checked" only where its columns cannot be learned.
TEST_F(ParamCheck, TablesTheScriptsMakeAreCheckedByTheirColumns) {
    // Shared by both runs below, which therefore work on the same connection and database.
    check::CheckContext c = context();
    const auto run = [&](const Columns& columns) {
        return check::checkDefinition(definitionOf(columns), c).findings;
    };
    // @LIST@ and @FIELD@ are marks of this test, filled in by with(). The table _seznam gets the
    // columns cislo and nazev from uvod, and _xml gets columns of the same names from xml_sql. The
    // drop in xml_sql lets the second run make its table again.
    const Columns base = {
        {u"uvod"_s, u"create temporary table _seznam select cislo, nazev from sklady"_s},
        {u"param"_s, u"Sklad;sklad;T;_seznam,@LIST@;_seznam,cislo"_s},
        {u"iniho"_s, u"sklad;0;0"_s},
        {u"dotaz"_s, u"select cislo, nazev from sklady"_s},
        {u"sesta"_s, QString()},
        {u"xml_generace"_s, u"A"_s},
        {u"xml_cesta"_s, folder_.path() + u"/x.xml"_s},
        {u"xml_sql"_s, u"drop table if exists _xml; create table _xml (cislo int, nazev text)"_s},
        {u"xml_table"_s, u"_xml"_s},
        {u"xml_telo"_s, u"<s>\r\n<c>%cislo%</c><n>%@FIELD@%</n>\r\n</s>"_s},
    };
    // Works on a copy, so base keeps its marks for the next call.
    const auto with = [&](const QString& list, const QString& field) {
        Columns columns = base;
        columns[u"param"_s].replace(u"@LIST@"_s, list);
        columns[u"xml_telo"_s].replace(u"@FIELD@"_s, field);
        return columns;
    };
    // The whole check also covers matters this test is not about, so the findings are narrowed to
    // one kind before they are judged.
    const auto of = [](const QList<check::Finding>& all, const QString& kind) {
        QList<check::Finding> some;
        for (const check::Finding& f : all)
            if (f.kind == kind)
                some << f;
        return some;
    };
    // Both scripts make a column nazev, so neither kind may appear, not even as "not checked".
    const QList<check::Finding> clean = run(with(u"nazev"_s, u"nazev"_s));
    EXPECT_TRUE(of(clean, check::kind::optionSource).isEmpty()) << describe(clean).toStdString();
    EXPECT_TRUE(of(clean, check::kind::xmlPlaceholder).isEmpty()) << describe(clean).toStdString();

    // Neither name is among the columns the scripts make: jmeno is missing from _seznam and popis
    // from _xml. A definite finding in place of "not checked" proves that the columns were
    // learned.
    const QList<check::Finding> faulty = run(with(u"jmeno"_s, u"popis"_s));
    const QList<check::Finding> list = of(faulty, check::kind::optionSource);
    // The number of findings is left open here, whereas the XML placeholder below has to give
    // exactly one.
    ASSERT_FALSE(list.isEmpty()) << describe(faulty).toStdString();
    EXPECT_EQ(list.first().severity, Severity::Error);
    EXPECT_TRUE(list.first().text.contains(u"jmeno"_s));
    const QList<check::Finding> xml = of(faulty, check::kind::xmlPlaceholder);
    ASSERT_EQ(xml.size(), 1) << describe(faulty).toStdString();
    // An unknown placeholder is a warning, as in the cases above, while the missing column of the
    // value list is an error.
    EXPECT_EQ(xml.first().severity, Severity::Warning);
    EXPECT_TRUE(xml.first().text.contains(u"popis"_s));
}

} // namespace
