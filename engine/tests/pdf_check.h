#pragma once
// Reads written PDFs back with the poppler and qpdf tools.

#include <QProcess>
#include <QString>

namespace enginetest {

using namespace Qt::StringLiterals;

// Exit code of `qpdf --check file` (0: good); -1 when qpdf cannot be run.
inline int qpdfCheck(const QString& path, QString* output = nullptr) {
    QProcess p;
    p.start(u"qpdf"_s, {u"--check"_s, path});
    if (!p.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

inline QString pdfText(const QString& path, bool layout = false) {
    QProcess p;
    QStringList args;
    if (layout)
        args << u"-layout"_s;
    args << u"-enc"_s << u"UTF-8"_s << path << u"-"_s;
    p.start(u"pdftotext"_s, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace enginetest
