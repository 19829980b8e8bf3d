// Hostile values through the outside paths of a web run: the command-line values /ico=, /pc=,
// /id= and /idfile=, and the remembered parameter values of def_ini. With the statement trace
// of each run: a hostile value gives statements of the same structure as a plain one, no file
// is written outside the program folder and every refusal ends with the error page.

#include "prehledy/tests/reliability/statement_shape.h"
#include "prehledy/tests/reliability/web_fixture.h"

#include "common/paths.h"

#include <QFileInfo>

#include <set>

using namespace Qt::StringLiterals;
using namespace reliabilitytest;

namespace {

const QString companyDb = u"rel_hostile_company"_s;
const QString directoryDb = u"rel_hostile_directory"_s;

struct Hostile {
    const char* name;
    QString value;
    bool wildcards; // % , _ keep their meaning in a text parameter: another operator
};

std::vector<Hostile> hostileValues() {
    return {
        {"double quote", u"a\"b"_s, false},
        {"single quote", u"a'b"_s, false},
        {"backslash", u"a\\b"_s, false},
        {"backslash at the end", u"ab\\"_s, false},
        {"statement", u"x\"; drop table zbozi; -- "_s, false},
        {"dash comment", u"-- x"_s, false},
        {"block comment", u"/* x"_s, false},
        {"hash comment", u"# x"_s, false},
        {"long", QString(5000, u'A'), false},
        {"outside cp1250", u"Ř日本€\u0081\u00ad"_s, false},
        {"parent folders", u"../.."_s, false},
        {"absolute path", u"/etc/passwd"_s, false},
        {"backslash path", u"..\\..\\x"_s, false},
        {"drive", u"C:x"_s, false},
        {"device", u"CON"_s, false},
        {"device path", u"/dev/zero"_s, false},
        {"wildcards", u"5%_0"_s, true},
        {"list", u"a,b"_s, true},
    };
}

// Every file below `root`, relative to it.
std::set<QString> filesBelow(const QString& root) {
    std::set<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

class HostileWeb : public ::testing::Test {
protected:
    void SetUp() override {
        createCompany(companyDb, directoryDb);
        program = dir.path() + u"/program/"_s;
        const QString error = e2etest::installProgram(program, directoryDb);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Remembers `value` for parameter nazev of report 6 under PC code `pc`.
    void remember(const QString& pc, const QString& value) {
        db::Connection c(testsupport::serverSettings(companyDb));
        c.execute(u"delete from def_ini where idp = 6 and pcp = \""_s + c.quote(pc) + u"\""_s);
        c.execute(u"insert into def_ini (iniho, idp, pcp) values (\""_s +
                  c.quote(u"nazev;0;"_s + value + u"\r\n"_s) + u"\", 6, \""_s + c.quote(pc) +
                  u"\")"_s);
    }

    WebRun at(const QStringList& arguments, const QString& work) {
        return {arguments, dir.path() + u"/work/"_s + work, -1, QString()};
    }

    QTemporaryDir dir;
    QString program;
};

TEST_F(HostileWeb, ValuesNeverChangeAStatementAndFilesStayInTheProgramFolder) {
    const QString ico = u"/ico=11111111"_s;
    // The plain runs that the hostile ones are compared with.
    remember(u"p0"_s, u"Cukr"_s);
    std::vector<WebRun> plain{
        at({u"/php=pdf"_s, u"/ico=99999999"_s, u"/id=1"_s, u"/idfile=i"_s}, u"plain0"_s),
        at({u"/php=pdf"_s, ico, u"/pc=88"_s, u"/id=6"_s, u"/idfile=p"_s}, u"plain1"_s),
        at({u"/php=pdf"_s, ico, u"/id=x"_s, u"/idfile=d"_s}, u"plain2"_s),
        at({u"/php=pdf"_s, ico, u"/pc=p0"_s, u"/id=6"_s, u"/idfile=r"_s}, u"plain3"_s),
    };
    // Twice: the first runs store the remembered values, the later ones update them.
    runAtOnce(program, plain);
    for (WebRun& r : plain)
        QFile::remove(r.workFolder + u"/monitor.log"_s);
    runAtOnce(program, plain);
    const int plainCodes[] = {2, 0, 2, 0};
    std::vector<QStringList> plainShapes;
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(plain[i].exitCode, plainCodes[i]) << plain[i].errors.toStdString();
        plainShapes.push_back(traceShapes(plain[i].workFolder + u"/monitor.log"_s));
        ASSERT_FALSE(plainShapes.back().isEmpty());
    }

    const std::set<QString> outsideBefore = filesBelow(dir.path());
    int k = 0;
    for (const Hostile& h : hostileValues()) {
        SCOPED_TRACE(h.name);
        const QString n = QString::number(k);
        const QString pc = u"h"_s + QChar(u'a' + k); // def_ini keeps two characters
        remember(pc, h.value);
        ++k;
        std::vector<WebRun> runs{
            at({u"/php=pdf"_s, u"/ico="_s + h.value, u"/id=1"_s, u"/idfile=i"_s + n}, u"i"_s + n),
            at({u"/php=pdf"_s, ico, u"/pc="_s + h.value, u"/id=6"_s, u"/idfile=p"_s + n},
               u"p"_s + n),
            at({u"/php=pdf"_s, ico, u"/id="_s + h.value, u"/idfile=d"_s + n}, u"d"_s + n),
            at({u"/php=pdf"_s, ico, u"/pc="_s + pc, u"/id=6"_s, u"/idfile=r"_s + n}, u"r"_s + n),
            at({u"/php=pdf"_s, ico, u"/id=3"_s, u"/idfile="_s + h.value}, u"f"_s + n),
        };
        runAtOnce(program, runs);
        // The unknown company, the PC, the report number and the remembered value: the same
        // outcome and statements of the same structure as with a plain value.
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(runs[i].arguments.join(u' ').left(200).toStdString());
            EXPECT_EQ(runs[i].exitCode, plainCodes[i]) << runs[i].errors.toStdString();
            if (i == 3 && h.wildcards)
                continue; // a wildcard or a list makes another operator, by design
            const QStringList shapes = traceShapes(runs[i].workFolder + u"/monitor.log"_s);
            EXPECT_EQ(shapes.join(u'\n').toStdString(), plainShapes[i].join(u'\n').toStdString());
        }
        // Runs that end with an error deliver the error page under their output name.
        for (const QString& name : {u"i"_s + n, u"d"_s + n})
            EXPECT_TRUE(pdfText(program + name + u".pdf"_s).contains(u"Chyba zadaných parametrů"_s))
                << name.toStdString();
        // The output name (lower-cased, as every command-line value) stays one file name
        // inside the program folder.
        const WebRun& named = runs[4];
        EXPECT_NE(named.exitCode, -1) << named.errors.toStdString();
        if (named.exitCode == 0) {
            EXPECT_TRUE(
                QFileInfo::exists(program + common::safeFileName(h.value.toLower()) + u".pdf"_s));
        } else {
            EXPECT_FALSE(named.errors.isEmpty());
        }
    }
    // Nothing appeared outside the program folder and the working folders.
    for (const QString& f : filesBelow(dir.path())) {
        if (!f.startsWith(u"program/"_s) && !f.startsWith(u"work/"_s)) {
            EXPECT_TRUE(outsideBefore.count(f)) << "written outside: " << f.toStdString();
        }
    }
    for (const QString& f : filesBelow(program))
        EXPECT_LE(f.count(u'/'), 1) << "written below a report folder: " << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(u"/dev/zero.pdf"_s));
    EXPECT_FALSE(QFileInfo::exists(u"/etc/passwd.pdf"_s));
    // The price list is still there.
    db::Connection c(testsupport::serverSettings(companyDb));
    EXPECT_EQ(c.queryValue(u"select count(*) from zbozi"_s), u"5"_s);
}

} // namespace
