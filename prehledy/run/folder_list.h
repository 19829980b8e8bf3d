#pragma once
// The folder list of folder mode: the report definition folders below the program folder.

#include <QString>
#include <QStringList>

namespace prehledy {

// Searches folder and every folder below it, at any depth, for folders (hidden ones
// included) and returns their names alone, without path, in the order found: the
// sub-folders of one folder in name order, then the search goes on inside each of them
// in that order. A folder whose name begins with "_" or contains "pdf" is not listed;
// the search still looks inside it. Symbolic links to folders are not followed.
// The report button with tag n runs entry n of the list.
QStringList reportFolderList(const QString& folder);

} // namespace prehledy
