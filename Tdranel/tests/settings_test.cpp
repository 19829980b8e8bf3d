// dranel.ini: the keys of sections LogON and Fmozno, their defaults, and the copy folders as
// paths.

#include "Tdranel/settings.h"

#include "common/codec.h"
#include "common/paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tdranel;

namespace {

// A program folder that the process's program folder points at while the object lives.
class Folder {
public:
    // The closing slash is part of the path, because the test appends file names to it directly.
    Folder() {
        path_ = dir_.path() + u'/';
        common::setProgramFolder(path_);
    }
    // The program folder is state of the whole process, so it is reset here, before the member
    // destructor deletes the directory it pointed at. Two such objects should not live at the same
    // time.
    ~Folder() { common::setProgramFolder(QString()); }
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace

TEST(Settings, KeysAndDefaults) {
    const struct {
        const char16_t* dranelIni; // nullptr: no file
        const char16_t* ownIni;    // Tdranel.INI
        const char16_t* host;
        unsigned port;
        const char16_t* user;
        const char16_t* password;
        const char16_t* database;
        const char16_t* pc;
        const char16_t* dlFolder; // below the program folder unless absolute; empty: unmapped
        const char16_t* faFolder;
    } cases[] = {
        {nullptr, nullptr, u"localhost", 3306, u"dranel", u"", u"dranel", u"00", u"", u""},
        {u"[LogON]\r\nIP=db.example.cz\r\nUser=web\r\nPassword=tajné heslo\r\nSQLport=3307\r\n"
         u"Database=sklad\r\nCisloPC=07\r\n[Fmozno]\r\nDirectoryEdit3_Text=/srv/dl\r\n"
         u"DirectoryEdit2_Text=\\srv\\fa\\\r\n",
         nullptr, u"db.example.cz", 3307, u"web", u"tajné heslo", u"sklad", u"07", u"/srv/dl/",
         u"/srv/fa/"},
        // Names of sections and keys in any letter case; relative folders.
        {u"[logon]\r\nip = 10.0.0.5 \r\nsqlport=x\r\n[FMOZNO]\r\ndirectoryedit3_text=kopie\\dl\r\n"
         u"DirectoryEdit2_Text=kopie\r\n",
         nullptr, u"10.0.0.5", 3306, u"dranel", u"", u"dranel", u"00", u"kopie/dl/", u"kopie/"},
        // Drive letters and UNC roots through [Drives]; an existing folder in another case.
        {u"[Fmozno]\r\nDirectoryEdit3_Text=c:\r\nDirectoryEdit2_Text=\\\\NAS\\Doklady\\FA\r\n"
         u"[Drives]\r\nC=/srv/c\r\n\\\\nas\\doklady=doklady\r\n",
         nullptr, u"localhost", 3306, u"dranel", u"", u"dranel", u"00", u"/srv/c/", u"Doklady/FA/"},
        // The password of Tdranel.INI when dranel.ini has none; dranel.ini's wins.
        {u"[LogON]\r\nSQLport=0\r\n", u"[Defaults]\r\nPassword=výchozí\r\n", u"localhost", 3306,
         u"dranel", u"výchozí", u"dranel", u"00", u"", u""},
        {u"[LogON]\r\nPassword=vlastní\r\nSQLport=70000\r\n", u"[Defaults]\r\nPassword=výchozí\r\n",
         u"localhost", 3306, u"dranel", u"vlastní", u"dranel", u"00", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dranelIni ? QString::fromUtf16(c.dranelIni).toStdString() : "no file");
        Folder folder;
        if (c.dranelIni) {
            ASSERT_TRUE(common::writeCp1250File(folder.path() + u"dranel.ini"_s,
                                                QString::fromUtf16(c.dranelIni)));
        }
        if (c.ownIni) {
            ASSERT_TRUE(common::writeCp1250File(folder.path() + u"Tdranel.INI"_s,
                                                QString::fromUtf16(c.ownIni)));
        }
        QDir(folder.path()).mkpath(u"Doklady/FA"_s);
        const Settings s = readSettings(folder.path());
        EXPECT_EQ(s.connection.host, QString::fromUtf16(c.host));
        EXPECT_EQ(s.connection.port, c.port);
        EXPECT_EQ(s.connection.user, QString::fromUtf16(c.user));
        EXPECT_EQ(s.connection.password, QString::fromUtf16(c.password));
        EXPECT_EQ(s.connection.database, QString::fromUtf16(c.database));
        EXPECT_EQ(s.pcNumber, QString::fromUtf16(c.pc));
        const auto expected = [&](const char16_t* f) {
            const QString name = QString::fromUtf16(f);
            return name.startsWith(u'/') ? name : folder.path() + name;
        };
        const auto check = [&](const QString& got, const QString& problem, const char16_t* f) {
            if (*f) {
                EXPECT_EQ(got, expected(f));
                EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
                return;
            }
            // The defaults "c:" and "C:\" without [Drives]: no folder "c:" below the program.
            EXPECT_TRUE(got.isEmpty()) << got.toStdString();
            EXPECT_TRUE(problem.contains(u"[Drives]"_s) && problem.contains(u"dranel.ini"_s) &&
                        problem.contains(u"C=<složka>"_s))
                << problem.toStdString();
        };
        check(s.deliveryNoteFolder, s.deliveryNoteFolderProblem, c.dlFolder);
        check(s.invoiceFolder, s.invoiceFolderProblem, c.faFolder);
    }
}

// Tdranel.INI [Doklady] PdfA=1 asks for stored documents as PDF/A; without it they are not.
TEST(Settings, PdfAForStoredDocuments) {
    for (const auto& [own, pdfA] : {std::pair{u""_s, false},
                                    {u"[Doklady]\r\nPdfA=1\r\n"_s, true},
                                    {u"[doklady]\r\npdfa=0\r\n"_s, false}}) {
        Folder folder;
        ASSERT_TRUE(common::writeCp1250File(folder.path() + u"Tdranel.INI"_s, own));
        EXPECT_EQ(readSettings(folder.path()).pdfA, pdfA) << own.toStdString();
    }
}
