/*
 * Turns version file text and file times into stamps and compares them as plain text. This works
 * because a full stamp runs from year to second with fixed widths, so text order is time order.
 * The functions keep no state, and an empty string stands for a missing stamp.
 */
#include "prehledy/startup/version_stamp.h"

#include "common/codec.h"
#include "common/text.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// "2024-05-02 09:59:59" becomes "20240502095959", so stamps written with and without separators
// compare alike.
QString comparable(const QString& stamp) {
    QString out = stamp;
    out.remove(u' ');
    out.remove(u'-');
    out.remove(u':');
    return out;
}

} // namespace

QString remoteStamp(const QString& versionFileText) {
    const QStringList lines = common::splitLines(versionFileText);
    if (lines.size() < 2)
        return QString();
    // The field index counts from 0, so 2 is the third field. left(19) leaves a shorter field
    // unchanged.
    return common::field(lines[1], 2, u'\t').left(19);
}

QString localStamp(const QDateTime& modified) {
    return modified.toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

QString fileStamp(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? localStamp(info.lastModified()) : QString();
}

bool isNewerStamp(const QString& remote, const QString& local) {
    const QString r = comparable(remote);
    const QString l = comparable(local);
    // Without this test "2099" would beat "20240502095959" at its third character, '9' against
    // '2'.
    if (r.size() < l.size())
        return false;
    return r > l;
}

QStringList versionLogLines(const QString& local, const QString& remote) {
    return {u"Verze programu: "_s + local, u"Verze internet: "_s + remote};
}

QString updateLogLine(const QDateTime& when) {
    return when.toString(u"dd.MM.yyyy hh:mm:ss"_s) + u" - NOVÁ VERZE programu"_s;
}

} // namespace prehledy
