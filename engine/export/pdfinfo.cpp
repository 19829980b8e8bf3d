/*
 * Appends an incremental update to a finished PDF: a new Info object, a one-entry cross-reference
 * section and a trailer that points back to the previous section. qpdf only reads the old trailer
 * and Info, while the bytes to append are put together by hand. They are written after everything
 * has been read and built, so a PDF that cannot be parsed is left as it was.
 */
#include "engine/export/pdfinfo.h"

#include "engine/write_error.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <string>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// The offset that the file's last "startxref" names: the cross-reference section the update
// points back to (Qt's writer makes a classic table, as the update's own section is).
qint64 lastXrefOffset(QFile& file) {
    // The marker stands at the very end of a PDF, so the last 1024 bytes are enough; a shorter
    // file is read whole.
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    file.seek(file.size() - tail);
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        return -1;
    bool ok = false;
    // From "startxref\n12345\n%%EOF" the 9 letters of the marker are skipped and the first line
    // left is 12345.
    const qint64 offset = end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    return ok ? offset : -1;
}

} // namespace

void addDocumentInfo(const QString& path, const DocumentInfo& info) {
    if (info.author.isEmpty() && info.subject.isEmpty())
        return;
    QByteArray update;
    QFile file(path);
    try {
        // qpdf reads the cross-reference table and only the objects asked for.
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        const QByteArray name = QFile::encodeName(path); // lives as long as the document
        pdf.processFile(name.constData());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle old = trailer.getKey("/Info");
        // The new object replaces the old Info as a whole, so the existing entries are copied
        // first and the given values then override them.
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        if (old.isDictionary())
            for (const std::string& key : old.getKeys())
                dict.replaceKey(key, old.getKey(key));
        if (!info.author.isEmpty())
            dict.replaceKey("/Author",
                            QPDFObjectHandle::newUnicodeString(info.author.toStdString()));
        if (!info.subject.isEmpty())
            dict.replaceKey("/Subject",
                            QPDFObjectHandle::newUnicodeString(info.subject.toStdString()));
        // /Size is one above the highest object number, so it is the next free one: with /Size 20
        // the new object is 20 and the new /Size 21.
        const long long number = trailer.getKey("/Size").getIntValue();
        if (!file.open(QIODevice::ReadWrite))
            throw WriteError(path, file.errorString());
        const qint64 previous = lastXrefOffset(file);
        if (number <= 0 || previous < 0)
            throw WriteError(path, u"the PDF has no cross-reference table to update"_s);
        // In a file of 1000 bytes the line break takes offset 1000 and the object starts at 1001.
        const qint64 objectAt = file.size() + 1; // after the line break below
        update += '\n';
        update += QByteArray::number(number) + " 0 obj\n" +
                  QByteArray::fromStdString(dict.unparseResolved()) + "\nendobj\n";
        const qint64 xrefAt = file.size() + update.size();
        // A table entry must be exactly 20 bytes, hence the ten-digit offset and the space before
        // the line break.
        update += "xref\n" + QByteArray::number(number) + " 1\n" +
                  QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
        update += "trailer\n<< /Size " + QByteArray::number(number + 1) + " /Root " +
                  QByteArray::fromStdString(trailer.getKey("/Root").unparse()) + " /Info " +
                  QByteArray::number(number) + " 0 R /Prev " + QByteArray::number(previous);
        if (trailer.hasKey("/ID"))
            update += " /ID " + QByteArray::fromStdString(trailer.getKey("/ID").unparseResolved());
        update += " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    } catch (const WriteError&) {
        throw;
    } catch (const std::exception& e) {
        throw WriteError(path, QString::fromUtf8(e.what()));
    }
    // Looking for the old offset moved the file position, so it is set to the end again before
    // appending.
    file.seek(file.size());
    if (file.write(update) != update.size() || !file.flush())
        throw WriteError(path, file.errorString());
}

} // namespace engine
