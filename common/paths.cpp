#include "common/paths.h"

#include "common/site.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace common {
namespace {
QString& folderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString programFolder() {
    QString folder = folderOverride();
    if (folder.isEmpty())
        folder = siteFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void setProgramFolder(const QString& folder) {
    folderOverride() = folder;
}

QString programPath(const QString& relativeName) {
    QString name = relativeName;
    name.replace(u'\\', u'/');
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return QDir::cleanPath(programFolder() + name);
}

QString safeFileName(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            c = u'_';
    bool onlyDots = !out.isEmpty();
    for (QChar c : out)
        onlyDots = onlyDots && c == u'.';
    return onlyDots ? u"_"_s : out;
}

} // namespace common
