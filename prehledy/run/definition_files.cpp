/*
 * Turns one report definition row into the text files of its report folder, which later steps of
 * the run read back from disk. The caller first builds the folder path from the title or the
 * output name, then hands it with a column reader to writeDefinitionFiles, which sends each text
 * through the same single-file writer. File and column names are paired in two tables, and the
 * remembered values are written between them. The switches come from the same row but go into the
 * run context instead of a file. A folder or file that cannot be made ends in a
 * DefinitionFileError.
 */
#include "prehledy/run/definition_files.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/paths.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// The order of the entries is the order of writing, and the two names may differ: "pov_opera.dat"
// is filled from povol_operator.
struct FileOfColumn {
    const char16_t* file;
    const char16_t* column;
};

// Written before "iniho.ini".
constexpr FileOfColumn scriptFiles[] = {
    {u"uvod.sql", u"uvod"},
    {u"pripr.sql", u"pripr"},
    {u"pripr_graf.sql", u"pripr_graf"},
    {u"dotaz.sql", u"dotaz"},
    {u"dotaz_graf.sql", u"dotaz_graf"},
    {u"dotaz_xls.sql", u"dotaz_xls"},
};

// Written after "iniho.ini".
constexpr FileOfColumn supportFiles[] = {
    {u"editace.dat", u"editace"},
    {u"pov_opera.dat", u"povol_operator"},
    {u"nepov_param.dat", u"nepovin_param"},
    {u"zamceny_param.dat", u"zamceny_param"},
    {u"xml_hlava.txt", u"xml_hlava"},
    {u"xml_telo.txt", u"xml_telo"},
    {u"xml_pata.txt", u"xml_pata"},
    {u"xml_sql.sql", u"xml_sql"},
    {u"kopie_ini_hodnot.txt", u"kopie_ini_hodnot"},
};

QString text(const DefinitionColumn& column, const char16_t* name) {
    return column(QString::fromUtf16(name));
}

} // namespace

// Only the title is trimmed: " Sklad " gives "Sklad", while an output name keeps its blanks.
QString reportFolderName(const QString& title, bool webMode, const QString& outputName) {
    return webMode ? outputName : title.trimmed();
}

QString reportFolderPath(const QString& folderName) {
    const QString name = common::safeFileName(folderName);
    // An empty name would make the program folder itself the report folder.
    if (name.trimmed().isEmpty())
        throw DefinitionFileError(
            u"Přehled nemá název (titul ani /idfile=), a tak nemá svou složku: nespouští se."_s,
            u"The report has no name (no title and no /idfile=), so it has no folder: not run."_s);
    // A folder copied from Windows in another letter case is the report's folder.
    return common::resolveName(name, common::programFolder()) + u'/';
}

void writeDefinitionFile(const QString& path, const QString& text) {
    // Through a temporary name, so that a failed write (a full disk) never leaves half a file
    // for the next run to read.
    QSaveFile file(path);
    const QByteArray bytes = common::toCp1250Lines(common::splitLines(text));
    // The tests run left to right: a failed open or a short write skips commit(), and the file
    // already at this path stays untouched. An empty text is zero bytes, so write() returns 0,
    // which equals the size, and commit() still replaces the old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DefinitionFileError(u"Soubor %1 nelze zapsat: %2"_s.arg(path, file.errorString()),
                                  u"Cannot write the file %1: %2"_s.arg(path, file.errorString()));
}

// Each file is replaced whole, but the set is not: a throw midway leaves the earlier files new and
// the later ones as they were.
void writeDefinitionFiles(const DefinitionColumn& column, const QString& reportFolder,
                          const DefinitionFileHooks& hooks) {
    QString folder = reportFolder;
    // The paths below are plain concatenations; without the slash "param.dat" would land beside
    // the folder, with the folder's name as its prefix.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!common::createFolder(folder))
        throw DefinitionFileError(u"Složku sestavy %1 nelze vytvořit: %2"_s.arg(
                                      folder, common::folderProblem(folder, false)),
                                  u"Cannot create the report folder %1: %2"_s.arg(
                                      folder, common::folderProblem(folder, true)));

    const QString param = column(u"param"_s);
    writeDefinitionFile(folder + u"param.dat"_s,
                        hooks.expandParam ? hooks.expandParam(param) : param);
    for (const FileOfColumn& f : scriptFiles)
        writeDefinitionFile(folder + QString::fromUtf16(f.file), text(column, f.column));

    // The remembered values of earlier runs live in "iniho.ini"; the column only seeds it.
    const QString iniho = folder + u"iniho.ini"_s;
    if (!QFile::exists(iniho))
        writeDefinitionFile(iniho, column(u"iniho"_s));
    // Runs whether or not the seed was just written, so web mode refreshes an existing file too.
    if (hooks.webIniho)
        hooks.webIniho(iniho);

    for (const FileOfColumn& f : supportFiles)
        writeDefinitionFile(folder + QString::fromUtf16(f.file), text(column, f.column));
}

// The tests differ in strictness: with "a" in all four columns, only record_selection and graph
// come on. An empty or absent graf also leaves the graph on.
void readRunSwitches(const DefinitionColumn& column, RunContext& x) {
    x.generate_xls = column(u"generovat_xls"_s) == u"A";
    x.record_selection = column(u"vyber"_s).compare(u"A", Qt::CaseInsensitive) == 0;
    x.graph = column(u"graf"_s) != u"N";
    x.generate_xml = column(u"xml_generace"_s) == u"A";
}

} // namespace prehledy
