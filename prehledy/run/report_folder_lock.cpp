/*
 * Lets a run own a report folder for as long as a ReportFolderLock object lives. The constructor
 * makes the folder, opens the lock file and polls for an exclusive flock() until it succeeds or
 * the limit passes. The winner writes its process number into the file, which waiting processes
 * read for their messages. Closing the descriptor gives the folder up.
 */
#include "prehledy/run/report_folder_lock.h"

#include "common/error.h"
#include "common/files.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// The process number the holder wrote into the lock file, or an empty text.
QString holderOf(int fd) {
    // One byte is kept back, so at most 31 are read. A file holding "4711" and a line end gives
    // "4711".
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    return n > 0 ? QString::fromLatin1(buffer, static_cast<int>(n)).trimmed() : QString();
}

[[noreturn]] void fail(const QString& czech, const QString& english) {
    common::Error error(czech);
    error.setEnglish(english);
    throw error;
}

} // namespace

QString ReportFolderLock::fileName() {
    return u".prehledy.lock"_s;
}

ReportFolderLock::ReportFolderLock(const QString& folder, std::chrono::milliseconds limit,
                                   const Notice& notice, std::chrono::milliseconds noticeAfter) {
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    if (!common::createFolder(path))
        fail(
            u"Složku sestavy %1 nelze vytvořit: %2"_s.arg(path, common::folderProblem(path, false)),
            u"Cannot create the report folder %1: %2"_s.arg(path,
                                                            common::folderProblem(path, true)));
    path += fileName();
    // O_CLOEXEC keeps programs started by this process from inheriting the descriptor, which would
    // hold the lock on after it is closed here.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        fail(u"Soubor zámku %1 nelze otevřít: %2"_s.arg(path, reason),
             u"Cannot open the lock file %1: %2"_s.arg(path, reason));
    }

    const QDeadlineTimer deadline(limit);
    const QDeadlineTimer noticeTime(noticeAfter);
    bool noticed = false;
    // LOCK_NB makes a busy lock return at once, so the loop can watch the time. Two opens of the
    // file conflict even within one process, which is why the driver drops its old lock before
    // taking a new one.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // The reason is read before close(), which may change errno. The descriptor is closed
            // by hand because the destructor does not run when a constructor throws.
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd_);
            fail(u"Složku sestavy %1 nelze zamknout: %2"_s.arg(folder, reason),
                 u"Cannot lock the report folder %1: %2"_s.arg(folder, reason));
        }
        // Tested after a failed attempt, so a free folder is taken even with a limit of zero. It
        // also comes before the notice: a limit of 2 s with a notice time of 3 s ends without any
        // notice.
        if (deadline.hasExpired()) {
            const QString holder = holderOf(fd_);
            ::close(fd_);
            const QString process = holder.isEmpty() ? u"?"_s : holder;
            // Whole seconds, cut off: a limit of 1500 ms is reported as 1.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
            fail(u"Složku sestavy %1 po %3 s stále používá jiný běh (proces %2)"_s
                     .arg(folder, process)
                     .arg(seconds),
                 u"The report folder %1 is still in use by another run (process %2) after %3 s"_s
                     .arg(folder, process)
                     .arg(seconds));
        }
        if (!noticed && noticeTime.hasExpired()) {
            noticed = true;
            if (notice)
                notice(u"Složku sestavy %1 používá jiný běh (proces %2); čekám"_s.arg(
                    folder, holderOf(fd_)));
        }
        QThread::msleep(20);
    }
    // Who holds the folder, for the message of a process that waits.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // (The number is only for messages; the lock holds without it.)
    if (::ftruncate(fd_, 0) == 0) {
        // Written only with the lock held; done earlier, it would wipe the number of the process
        // still in the folder.
        const ssize_t written = ::pwrite(fd_, pid.constData(), pid.size(), 0);
        Q_UNUSED(written);
    }
}

// The lock file stays in the folder. Deleting it could let a waiting process lock the removed file
// while another locks a new one of the same name.
ReportFolderLock::~ReportFolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

} // namespace prehledy
