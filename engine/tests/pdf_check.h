#pragma once
// Reads written PDFs back with the poppler and qpdf tools.

#include <QProcess>
#include <QString>

namespace enginetest {

// Exit code of `qpdf --check file` (0: good); -1 when qpdf cannot be run.
inline int qpdfCheck(const QString& path, QString* output = nullptr) {
    QProcess p;
    p.start(u"qpdf"_qs, {u"--check"_qs, path});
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
        args << u"-layout"_qs;
    args << u"-enc"_qs << u"UTF-8"_qs << path << u"-"_qs;
    p.start(u"pdftotext"_qs, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace enginetest
