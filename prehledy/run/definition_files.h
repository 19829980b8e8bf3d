#pragma once
// The working files of a report folder written from one report definition row, and the
// naming of the report folder.

#include "prehledy/base/run_context.h"

#include "common/error.h"

#include <QString>

#include <functional>

namespace prehledy {

// A report folder that cannot be created or a definition file that cannot be written.
class DefinitionFileError : public common::Error {
public:
    using common::Error::Error;
    // The Czech text and its English wording (/aj).
    DefinitionFileError(const QString& czech, const QString& english) : common::Error(czech) {
        setEnglish(english);
    }
};

// report_folder_name: in database mode the title with leading and trailing blanks removed,
// in web mode output_name.
QString reportFolderName(const QString& title, bool webMode, const QString& outputName);

// report_folder: the program folder, the folder name kept to one folder name inside it
// (separators and a name of dots are replaced, common::safeFileName) and a trailing '/'.
// Throws DefinitionFileError for an empty or blank name.
QString reportFolderPath(const QString& folderName);

// The definition row as the writer sees it: the text of a column by its name; a NULL
// value or a column the row lacks gives an empty text.
using DefinitionColumn = std::function<QString(const QString& column)>;

struct DefinitionFileHooks {
    // The text of `param` turned into the text of "param.dat" (the year and season lists
    // expanded). Unset: the column's text as it is.
    std::function<QString(const QString& param)> expandParam;
    // Web mode: writes "iniho.ini" (the given path) from the remembered values of def_ini,
    // right after the seed from `iniho`. Unset outside web mode.
    std::function<void(const QString& inihoPath)> webIniho;
};

// Creates reportFolder (with every missing parent) and writes the text files of the
// definition, in this order: "param.dat", "uvod.sql", "pripr.sql", "pripr_graf.sql",
// "dotaz.sql", "dotaz_graf.sql", "dotaz_xls.sql", "iniho.ini" (only when it does not
// exist), the web-mode "iniho.ini" hook, "editace.dat", "pov_opera.dat",
// "nepov_param.dat", "zamceny_param.dat", "xml_hlava.txt", "xml_telo.txt",
// "xml_pata.txt", "xml_sql.sql", "kopie_ini_hodnot.txt". The templates "sesta.fr3" and
// "sesta_graf.fr3" follow through the template storage, called by the run driver.
// Each file holds the column's lines, every line ended by CR LF, in cp1250; an empty
// column gives an empty file. Throws DefinitionFileError.
void writeDefinitionFiles(const DefinitionColumn& column, const QString& reportFolder,
                          const DefinitionFileHooks& hooks = {});

// The "A"/"N" switches of the run read from the definition row: generovat_xls and
// xml_generace on for "A", vyber on for "A" in any case (off when the row lacks the column),
// graf on for anything but "N".
void readRunSwitches(const DefinitionColumn& column, RunContext& context);

// Writes text as a definition file: its lines, each ended by CR LF, in cp1250.
// Throws DefinitionFileError.
void writeDefinitionFile(const QString& path, const QString& text);

} // namespace prehledy
