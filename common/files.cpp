#include "common/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace common {

QString folderProblem(const QString& folder, bool english) {
    const int error = errno;
    QFileInfo at(QDir::cleanPath(folder));
    while (!at.exists() && at.absoluteFilePath() != at.absolutePath())
        at = QFileInfo(at.absolutePath());
    if (at.exists() && !at.isDir())
        return english ? u"%1 is a file, not a folder"_s.arg(at.absoluteFilePath())
                       : u"%1 je soubor, ne složka"_s.arg(at.absoluteFilePath());
    if (at.exists() && !at.isWritable())
        return english ? u"the folder %1 is not writable"_s.arg(at.absoluteFilePath())
                       : u"do složky %1 nelze zapisovat"_s.arg(at.absoluteFilePath());
    return QString::fromLocal8Bit(std::strerror(error));
}

bool copyFile(const QString& source, const QString& target) {
    // A file copied onto itself would be emptied before it is read.
    const QString sourcePath = QFileInfo(source).canonicalFilePath();
    if (!sourcePath.isEmpty() && sourcePath == QFileInfo(target).canonicalFilePath())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A copy that came up short (a full disk, a file-size limit) is removed: a caller would
    // otherwise take the cut file for the whole one.
    // (Closed first and removed by name: QFile::remove() keeps a file whose close failed.)
    const auto failed = [&out, &target] {
        out.close();
        QFile::remove(target);
        return false;
    };
    char buffer[65536];
    for (;;) {
        qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return failed();
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return failed();
    }
    if (!out.flush())
        return failed();
    out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

bool createFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    return QDir().mkpath(folder);
}

bool fileInUse(const QString& path) {
    QFileInfo info(path);
    if (!info.exists())
        return false;
    // Read-only: a mode that grants writing to nobody counts even for root, whom the system
    // lets write anyway.
    // (WriteUser is left out: it says what this process may do.)
    constexpr QFile::Permissions anyWrite =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & anyWrite))
        return true;
    QString lock = info.absolutePath() + u"/.~lock."_s + info.fileName() + u'#';
    if (QFileInfo::exists(lock))
        return true;
    int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    if (fd < 0)
        return true;
    // F_GETLK takes no lock. It sets l_type to F_UNLCK when the write lock could be had, and
    // otherwise describes the lock in the way. Start and length stay zero, which means the whole
    // file.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    bool locked = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* reason) {
    QSaveFile file(path);
    // Unbuffered: a write that stops short (a full disk, a file-size limit) shows in the
    // count written; a buffered flush would pass a partial write as done.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    errno = 0;
    const qint64 written = file.write(data);
    if (written != data.size()) {
        // The system's reason of the write that stopped it (EFBIG, ENOSPC ...).
        const int code = errno;
        if (reason)
            *reason =
                QStringLiteral("%1 (%2 / %3 B)")
                    .arg(code ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString())
                    .arg(std::max<qint64>(written, 0))
                    .arg(data.size());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool replaceFile(const QString& temporary, const QString& target) {
    // rename works only within one file system, so the temporary file has to be made on the
    // target's.
    return std::rename(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

void provideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray user =
        qgetenv("USER").isEmpty() ? QByteArray::number(::getuid()) : qgetenv("USER");
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" + user;
    ::mkdir(folder.constData(), 0700);
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}

} // namespace common
