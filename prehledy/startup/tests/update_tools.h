#pragma once
// What the version check tests share: signing with scripts/sign-update.sh and a real FTP
// server (pyftpdlib, ftpserver.py beside this file) on 127.0.0.1.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace updatetest {

using namespace Qt::StringLiterals;

// Runs a program to its end; its standard output, or an empty text when it failed.
inline QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().data();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An Ed25519 key of the vendor, made with openssl in its own folder.
class SigningKey {
public:
    SigningKey() {
        path_ = dir_.filePath(u"update-key.pem"_s);
        run(u"openssl"_s, {u"genpkey"_s, u"-algorithm"_s, u"ed25519"_s, u"-out"_s, path_});
    }

    // Signs file with scripts/sign-update.sh (writes file + ".sig"); the public key it printed.
    QString sign(const QString& file) const {
        const QString script =
            qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/scripts/sign-update.sh"_s;
        const QString out = run(script, {path_, file});
        const auto match =
            QRegularExpression(u"^PublicKey=(\\S+)$"_s, QRegularExpression::MultilineOption)
                .match(out);
        EXPECT_TRUE(match.hasMatch()) << out.toStdString();
        return match.captured(1);
    }

    // The public key alone.
    QString publicKey() const {
        QTemporaryDir dir;
        const QString probe = dir.filePath(u"probe"_s);
        QFile f(probe);
        f.open(QIODevice::WriteOnly);
        f.write("probe");
        f.close();
        return sign(probe);
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

// A real FTP server serving a folder of its own to one user. commands() is what it received,
// "CONNECT" for each connection.
class FtpServer {
public:
    FtpServer(const QString& user, const QString& password) {
        log_ = logDir_.filePath(u"commands.log"_s);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromUtf8(UPDATE_PYTHON),
                       {QString::fromUtf8(UPDATE_TEST_DIR) + u"/ftpserver.py"_s, root_.path(), user,
                        password, log_});
        if (process_.waitForStarted(10000))
            while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
            }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~FtpServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    // The server's own folder (the FTP user's home).
    QString root() const { return root_.path() + u'/'; }

    // Writes a file below the server's folder.
    void put(const QString& relative, const QByteArray& bytes) const {
        const QString path = root() + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }

    QStringList commands() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir root_;
    QTemporaryDir logDir_;
    QString log_;
    QProcess process_;
    int port_ = 0;
};

} // namespace updatetest
