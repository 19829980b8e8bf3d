/*
 * Collects folder names by a recursive walk that appends to one shared list, whose positions serve
 * as button tags.
 */
#include "prehledy/run/folder_list.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Case matters here: "pdf_old" is left out, "PDF_old" is listed.
bool isReportFolderName(const QString& name) {
    return !name.startsWith(u'_') && !name.contains(u"pdf"_s);
}

void collect(const QString& folder, QStringList& names) {
    const QDir dir(folder);
    const QStringList children = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                                   QDir::System | QDir::NoSymLinks,
                                               QDir::Name);
    for (const QString& child : children)
        if (isReportFolderName(child))
            names.append(child);
    // A second loop, so that siblings come before anything deeper: a, b and a/c give a, b, c.
    for (const QString& child : children)
        collect(dir.filePath(child), names);
}

} // namespace

QStringList reportFolderList(const QString& folder) {
    QStringList names;
    collect(folder, names);
    return names;
}

} // namespace prehledy
