/*
 * Runs the file helpers on real files in temporary folders, and the path helpers on names alone.
 * Some tests change state of the whole process, namely a signal handler, the file-size limit and
 * the program folder, and put it back so that later tests are not affected. The lock test needs a
 * second process, which it forks and then kills.
 */
#include "common/files.h"
#include "common/paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace common;

static void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(Files, CopyKeepsContentAndModificationTime) {
    QTemporaryDir dir;
    QString src = dir.filePath(u"a.fr3"_s), dst = dir.filePath(u"b.fr3"_s);
    write(src, QByteArray(200000, 'x'));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A time well in the past tells a preserved stamp from one made by the copying itself.
    QDateTime stamp(QDate(2020, 5, 2), QTime(10, 0, 0));
    f.setFileTime(stamp, QFileDevice::FileModificationTime);
    f.close();
    ASSERT_TRUE(copyFile(src, dst));
    EXPECT_EQ(QFileInfo(dst).size(), 200000);
    EXPECT_EQ(QFileInfo(dst).lastModified(), stamp);
    EXPECT_FALSE(copyFile(dir.filePath(u"missing"_s), dst));
    // Onto itself, also by another spelling of its path: the file stays whole.
    ASSERT_TRUE(copyFile(src, dir.path() + u"/./a.fr3"_s));
    EXPECT_EQ(QFileInfo(src).size(), 200000);
}

TEST(Files, CopyCutByAFileSizeLimitLeavesNoTarget) {
    // A web host's file-size limit: the write fails (SIGXFSZ ignored, as the programs do).
    QTemporaryDir dir;
    const QString src = dir.filePath(u"chybahodnot.pdf"_s), dst = dir.filePath(u"out.pdf.part"_s);
    write(src, QByteArray(100000, 'x'));
    // By default SIGXFSZ ends the process; when it is ignored, the write returns an error that
    // copyFile can handle. The source is written earlier because its 100000 bytes would not fit
    // under the limit of 16384.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = copyFile(src, dst);
    // Restored before the checks, since the limit would also apply to a test report written to a
    // file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(QFile::exists(dst)) << "a cut copy is left: " << QFileInfo(dst).size();
}

TEST(Files, CreateFolderMakesParentsAndRefusesEmpty) {
    QTemporaryDir dir;
    EXPECT_TRUE(createFolder(dir.filePath(u"a/b/c"_s)));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"a/b/c"_s)).isDir());
    // A folder that already exists counts as success.
    EXPECT_TRUE(createFolder(dir.filePath(u"a"_s)));
    EXPECT_FALSE(createFolder(QString()));
}

TEST(Files, InUseWhenReadOnlyLockedOrOfficeLockFile) {
    QTemporaryDir dir;
    QString path = dir.filePath(u"x.xlsx"_s);
    EXPECT_FALSE(fileInUse(path)); // missing
    write(path, "data");
    EXPECT_FALSE(fileInUse(path));

    // Read-only by its mode, also for root (whom the system lets write anything).
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_TRUE(fileInUse(path));
    // Writable again, so that the next check can only be answered by the lock file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    write(dir.filePath(u".~lock.x.xlsx#"_s), "lock");
    EXPECT_TRUE(fileInUse(path));
    QFile::remove(dir.filePath(u".~lock.x.xlsx#"_s));

    // A write lock held by another process.
    pid_t child = fork();
    if (child == 0) {
        int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        struct flock fl {};
        // The zeroed start and length make the lock cover the whole file. A process never
        // conflicts with its own fcntl locks, hence the child.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &fl);
        ::sleep(3);
        // _exit skips destructors, so the child does not delete the temporary folder it shares
        // with the parent.
        _exit(0);
    }
    ::usleep(300000);
    // The child has had 300 ms to take the lock and holds it for 3 seconds.
    EXPECT_TRUE(fileInUse(path));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The lock went with the child, and waitpid has made sure that it is gone.
    EXPECT_FALSE(fileInUse(path));
}

TEST(Paths, BackslashNamesResolveBelowTheProgramFolder) {
    setProgramFolder(u"/opt/prg/bin"_s);
    EXPECT_EQ(programFolder(), u"/opt/prg/bin/"_s);
    EXPECT_EQ(programPath(u"..\\kalvor05.ini"_s), u"/opt/prg/kalvor05.ini"_s);
    EXPECT_EQ(programPath(u"..\\lom03\\lom03.ini"_s), u"/opt/prg/lom03/lom03.ini"_s);
    EXPECT_EQ(programPath(u"sql\\struktura.sql"_s), u"/opt/prg/bin/sql/struktura.sql"_s);
    EXPECT_EQ(programPath(u"/tmp/x.pdf"_s), u"/tmp/x.pdf"_s);
    setProgramFolder(QString());
}

TEST(Paths, SafeFileNameStaysInsideItsFolder) {
    EXPECT_EQ(safeFileName(u"Tržby středisek"_s), u"Tržby středisek"_s);
    EXPECT_EQ(safeFileName(u"../../etc/passwd"_s), u".._.._etc_passwd"_s);
    EXPECT_EQ(safeFileName(u"a\\b"_s), u"a_b"_s);
    // ".." holds no separator to replace but would name the parent folder, so the whole name is
    // replaced.
    EXPECT_EQ(safeFileName(u".."_s), u"_"_s);
}
