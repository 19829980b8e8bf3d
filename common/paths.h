#pragma once
// The program folder and the relative names of the behaviour ("..\kalvor05.ini").

#include <QString>

namespace common {

// The program folder with a trailing '/': the site folder (common/site.h), the executable's
// folder in the portable layout. Tests may point it elsewhere with setProgramFolder (an
// empty text goes back to the site folder).
QString programFolder();
void setProgramFolder(const QString& folder);

// A name written with '\' or '/' ("..\lom03\lom03.ini", "sql\struktura.sql") as a path
// below the program folder; an absolute name stays as it is (with '/' separators).
QString programPath(const QString& relativeName);

// A name from data or the command line made safe as one file or folder name inside a
// folder: path separators, ':' and control characters become '_', and a name made only
// of dots becomes '_'. Other characters (diacritics, blanks) stay.
QString safeFileName(const QString& name);

} // namespace common
