// The programs' own options answer without a display, a connection or a settings file:
// --help and --version with exit code 0, anything unknown with a usage line and exit code 2.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Runs both built programs as child processes over one table of cases, each giving the arguments,
// the exit code and the text to look for in the two output streams. Every child gets an
// environment without the display variables and with an empty temporary folder as its site, so an
// option that needed a window or settings before answering would fail here. The cases share that
// folder, and it must still be empty after the last of them.
TEST(CommandLine, HelpVersionAndUnknownOptions) {
    const QString bin = qEnvironmentVariable("PREHLEDY_BINARY_DIR");
    const QString prehledy = bin + u"/prehledy/startup/prehledy"_s;
    const QString tdranel = bin + u"/Tdranel/Tdranel"_s;
    // The texts are searched for as parts of the output. An empty one is contained in any output
    // and so checks nothing, which is why silence on standard error is tested separately for exit
    // code 0.
    struct Case {
        QString program;
        QStringList arguments;
        int exitCode;
        QString out, err; // expected in standard output and standard error
    } cases[] = {
        {prehledy, {u"--help"_s}, 0, u"Usage: prehledy"_s, {}},
        {prehledy, {u"/id=5"_s, u"-h"_s}, 0, u"--init-site DIR"_s, {}},
        {prehledy, {u"--version"_s}, 0, u"prehledy 1.0.0.0\n"_s, {}},
        {prehledy, {u"--verbose"_s}, 2, {}, u"unknown option --verbose\nUsage: prehledy"_s},
        {prehledy, {u"/id=5"_s, u"/nic"_s}, 2, {}, u"unknown switch /nic\nUsage: prehledy"_s},
        {prehledy, {u"--site"_s}, 2, {}, u"--site needs a folder"_s},
        {tdranel, {u"--help"_s}, 0, u"Usage: Tdranel"_s, {}},
        {tdranel, {u"--version"_s}, 0, u"Tdranel 1.0.0.0\n"_s, {}},
        {tdranel, {u"-x"_s}, 2, {}, u"unknown option -x\nUsage: Tdranel"_s},
        {tdranel, {u"/dl"_s, u"1"_s}, 2, {}, u"unknown switch /dl"_s}, // switches are exact
    };
    QTemporaryDir empty;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.program + u' ' + c.arguments.join(u' ')).toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the copy of the environment handed to the child is changed; the test process keeps
        // its own.
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.insert(u"PREHLEDY_SITE"_s, empty.path()); // no settings, no server
        p.setProcessEnvironment(env);
        p.start(c.program, c.arguments);
        ASSERT_TRUE(p.waitForFinished(20000));
        // Checked apart from the code, since an exit code means nothing after a crash.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        }
    }
    EXPECT_TRUE(QDir(empty.path()).isEmpty()); // nothing was written
}
