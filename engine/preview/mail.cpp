/*
 * Runs xdg-email as a child process and blocks the calling thread until it has ended, with -1
 * standing for each way of not getting an exit code from it.
 */
#include "engine/preview/mail.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace engine::preview {

int sendWithMailClient(const QString& subject, const QString& attachment) {
    const QString program = QStandardPaths::findExecutable(u"xdg-email"_s);
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.start(program, {u"--subject"_s, subject, u"--attach"_s, attachment});
    if (!process.waitForStarted())
        return -1;
    process.waitForFinished(-1);
    // After a crash the exit code has no meaning, so the crash is reported like a failed start.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace engine::preview
