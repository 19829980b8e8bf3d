#pragma once
// Keeps one run at a time in a report folder. Runs of one report (or, in web mode, of one
// output name) share the folder and its working files ("param.dat", "hotov.sql", the
// templates, "iniho.ini"), so a second process waits until the first has left the folder.
// The lock is an flock() on the file ".prehledy.lock" in the folder, which the system releases
// when its process ends in any way: a lock is never left behind by a process that died.

#include <QString>

#include <chrono>
#include <functional>

namespace prehledy {

class ReportFolderLock {
public:
    // Called once when the folder is busy for longer than the notice time, with a text that
    // names the folder and the process holding it.
    using Notice = std::function<void(const QString&)>;

    // Creates the folder when it is missing and waits for it. Throws common::Error when the
    // folder or its lock file cannot be made, or when it is still busy after `limit`.
    ReportFolderLock(const QString& folder, std::chrono::milliseconds limit,
                     const Notice& notice = {},
                     std::chrono::milliseconds noticeAfter = std::chrono::seconds(3));
    ~ReportFolderLock();
    ReportFolderLock(const ReportFolderLock&) = delete;
    ReportFolderLock& operator=(const ReportFolderLock&) = delete;

    // Name of the lock file in a report folder.
    static QString fileName();

private:
    int fd_ = -1;
};

} // namespace prehledy
