/*
 * Turns names written the Windows way into paths on this system, in two layers. DriveMap::map()
 * swaps a drive letter or network share for its configured folder, then hands the rest to
 * resolveName(), which walks the path component by component and takes each spelling from the disk
 * through matchEntry(). A root without a folder ends in UnmappedPathError, while a missing file is
 * no error. Two function-local statics, the folder override and the warning sink, are shared by
 * all callers in the process.
 */
#include "common/paths.h"

#include "common/inifile.h"
#include "common/site.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace common {
namespace {

Q_LOGGING_CATEGORY(pathsLog, "common.paths")

std::function<void(const QString&)>& warningSink() {
    // Created on the first call, so it can be used from start-up code in other files whatever
    // their initialisation order.
    static std::function<void(const QString&)> sink;
    return sink;
}

QString& folderOverride() {
    static QString folder;
    return folder;
}

// An empty folder becomes "/", the root, so a check for an empty name has to come before this
// call.
QString withSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Only an ASCII letter counts: "C:" is a drive, "AB:" and "Č:" are ordinary names.
bool isDriveComponent(const QString& c) {
    return c.size() == 2 && c[1] == u':' && c[0].isLetter() && c[0].unicode() < 0x80;
}

// The entry of folder named like component: exact spelling first, else the case-blind matches.
QString matchEntry(const QString& folder, const QString& component, QStringList* warnings) {
    const QString exact = folder + component;
    // exists() follows links and is false for one whose target is gone; the second test lets such
    // a link still match by its own name. folder must end in '/', since the two are simply joined.
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return component;
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList found;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            found << entry;
    if (found.isEmpty())
        return {};
    // The sort makes the choice independent of the order in which the folder is listed:
    // "KNIHA.xls" comes before "Kniha.xls" because 'N' sorts before 'n'.
    std::sort(found.begin(), found.end());
    if (found.size() > 1) {
        const QString text = u"\"%1\" in %2 matches several entries: %3; \"%4\" is used"_s.arg(
            component, folder, u"\""_s + found.join(u"\", \""_s) + u"\""_s, found.first());
        if (warnings)
            *warnings << text;
        else if (warningSink())
            warningSink()(text);
        else
            qCWarning(pathsLog).noquote() << text;
    }
    return found.first();
}

// "\\server\share" with server and share in lower case, for comparing.
QString uncKey(const QString& server, const QString& share) {
    return u"\\\\"_s + server.toLower() + u'\\' + share.toLower();
}

} // namespace

// Nothing is cached here, so a changed override applies from the next call on.
QString programFolder() {
    QString folder = folderOverride();
    if (folder.isEmpty())
        folder = siteFolder();
    return withSlash(folder);
}

void setNameWarningSink(std::function<void(const QString&)> sink) {
    warningSink() = std::move(sink);
}

void setProgramFolder(const QString& folder) {
    folderOverride() = folder;
}

// With the base "/srv/app", the name "..\lom03\x.ini" goes from "/srv/app/" to "/srv/", then to
// "/srv/LOM03/" if that is the entry on disk, and ends as "/srv/LOM03/x.ini" when no x.ini matches
// there.
QString resolveName(const QString& name, const QString& base, QStringList* warnings) {
    QString text = name;
    text.replace(u'\\', u'/');
    QString path;
    if (text.startsWith(u'/'))
        path = u"/"_s;
    else
        path = withSlash(QDir::cleanPath(base.isEmpty() ? programFolder() : base));
    // Once a component matches nothing, the disk is not searched again, even if a later ".."
    // climbs back to an existing folder.
    bool matching = true;
    for (const QString& c : text.split(u'/', Qt::SkipEmptyParts)) {
        if (c == u"."_s)
            continue;
        if (c == u".."_s) {
            // Goes up by the text of the path alone; a symbolic link is not followed to its
            // target's parent.
            path = withSlash(QDir::cleanPath(path + u".."_s));
            continue;
        }
        QString entry;
        if (matching) {
            entry = matchEntry(path, c, warnings);
            matching = !entry.isEmpty();
        }
        // path ends in '/' after every step because matchEntry() joins names onto it; the surplus
        // one is cut after the loop.
        path += (entry.isEmpty() ? c : entry) + u'/';
    }
    // A name ending in a separator (or naming the base itself) keeps the folder's '/'.
    if (path.size() > 1 && !text.endsWith(u'/') && !text.isEmpty())
        path.chop(1);
    return path;
}

QString programPath(const QString& relativeName) {
    return resolveName(relativeName, programFolder());
}

// The base class is built before the members that compose() reads, so it starts with an empty
// message and the texts are set in the body. Read text() or wording(); message() stays empty.
UnmappedPathError::UnmappedPathError(QString path, QString root, QString settingsFile, bool inside)
    : Error(QString()), path_(std::move(path)), root_(std::move(root)),
      settingsFile_(std::move(settingsFile)), inside_(inside) {
    setText(compose(false));
    setEnglish(compose(true));
}

// The arguments are filled in together, so a "%2" inside the path itself is not replaced.
QString UnmappedPathError::compose(bool english) const {
    const QString file =
        settingsFile_.isEmpty() ? u"prehledy.INI"_s : QFileInfo(settingsFile_).fileName();
    if (inside_)
        return english ? u"The path \"%1\" cannot be used: the drive letter %2: stands inside "
                         u"the path."_s.arg(path_, root_)
                       : u"Cestu \"%1\" nelze použít: písmeno jednotky %2: stojí uprostřed "
                         u"cesty."_s.arg(path_, root_);
    if (english)
        return u"The path \"%1\" cannot be used: its root %2 has no folder. Add the key "
               u"\"%2=<folder>\" to the section [Drives] of %3."_s.arg(path_, root_, file);
    return u"Cestu \"%1\" nelze použít: kořen %2 nemá složku. Doplňte klíč \"%2=<složka>\" do "
           u"oddílu [Drives] souboru %3."_s.arg(path_, root_, file);
}

DriveMap::DriveMap(const IniFile& settings) : settingsFile_(settings.path()) {
    for (const QString& key : settings.keys(u"Drives"_s))
        add(key, settings.value(u"Drives"_s, key));
}

// Brings each spelling of a root to one key: "c:" becomes "C", and "\\SRV\Data\sub" becomes
// "\\srv\data", as parts after the share are ignored. map() must build its keys the same way to
// find them.
void DriveMap::add(const QString& root, const QString& folder) {
    QString key = root.trimmed();
    if (key.startsWith(u"\\\\"_s) || key.startsWith(u"//"_s)) {
        const QStringList parts =
            key.mid(2).split(QRegularExpression(u"[\\\\/]"_s), Qt::SkipEmptyParts);
        key = uncKey(parts.value(0), parts.value(1));
    } else {
        if (key.endsWith(u':'))
            key.chop(1);
        key = key.toUpper();
    }
    QString target = folder.trimmed();
    for (auto& r : roots_)
        if (r.first == key) {
            // Replacing keeps one entry per key, so a search may stop at its first match.
            r.second = target;
            return;
        }
    roots_.append({key, target});
}

QString DriveMap::map(const QString& path, const QString& base, QStringList* warnings) const {
    const QString written = path.trimmed();
    // A root listed with an empty folder is treated like one not listed. shown is the root as the
    // error text names it.
    auto folderOf = [&](const QString& key, const QString& shown) {
        for (const auto& r : roots_)
            if (r.first == key && !r.second.isEmpty())
                return r.second;
        throw UnmappedPathError(written, shown, settingsFile_);
    };
    QString root;
    QString rest = written;
    // Two leading slashes alone may be a Linux path, so "//srv/x" passes on unchanged, while
    // "//srv/x\y" is read as a network share.
    if (rest.startsWith(u"\\\\"_s) || (rest.startsWith(u"//"_s) && rest.contains(u'\\'))) {
        QStringList all = rest.mid(2).split(QRegularExpression(u"[\\\\/]"_s));
        const QString server = all.value(0), share = all.value(1);
        root = folderOf(uncKey(server, share), u"\\\\"_s + server + u'\\' + share);
        all = all.mid(2);
        rest = all.join(u'/');
    } else if (rest.size() >= 2 && isDriveComponent(rest.left(2))) {
        root = folderOf(rest.left(1).toUpper(), rest.left(1).toUpper());
        // "C:x.xls" and "C:\x.xls" lead to the same file, as the rest is joined to the drive's
        // folder either way.
        rest = rest.mid(2);
    }
    QString normal = rest;
    normal.replace(u'\\', u'/');
    // Runs on what is left after the root, so a leading drive letter does not trip it, but
    // "C:\D:\x" is refused because of D.
    for (const QString& c : normal.split(u'/', Qt::SkipEmptyParts))
        if (isDriveComponent(c))
            throw UnmappedPathError(written, c.left(1).toUpper(), settingsFile_, true);
    // folderOf() never returns an empty folder, so an empty root means that the path named none.
    // For C=/srv/c, "C:\Export\x.xls" becomes "/srv/c//Export/x.xls", and resolveName() drops the
    // doubled slash.
    if (!root.isEmpty())
        return resolveName(withSlash(root) + normal, base, warnings); // a relative folder too
    return resolveName(normal, base, warnings);
}

// Characters are replaced one for one, so "a/b" and "a:b" both give "a_b".
QString safeFileName(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            c = u'_';
    // An empty name is not counted as dots and comes back empty; ".." becomes "_", while ".a"
    // stays.
    bool onlyDots = !out.isEmpty();
    for (QChar c : out)
        onlyDots = onlyDots && c == u'.';
    return onlyDots ? u"_"_s : out;
}

} // namespace common
