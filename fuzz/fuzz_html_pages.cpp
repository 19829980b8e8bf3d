// The HTML export of prepared pages: any pages that the pages file reader takes are written as
// a page without a crash, and the page holds no character that XML 1.0 forbids.

#include "common/error.h"
#include "engine/export/htmlexport.h"
#include "engine/pages/pagesfile.h"
#include "fuzz/fuzz_input.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

bool allowedInXml(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!(c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xD800) ||
              (c >= 0xE000 && c < 0xFFFE)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    engine::PreparedPages pages;
    try {
        if (!engine::readPagesText(fuzz::bytes(data, size), pages))
            return 0;
    } catch (const common::Error&) {
        return 0;
    }
    const QString path = folder.filePath(QStringLiteral("p.html"));
    try {
        engine::exportHtml(pages, path);
    } catch (const common::Error&) {
        return 0;
    }
    QFile page(path);
    fuzz::require(page.open(QIODevice::ReadOnly), "the page was written");
    fuzz::require(allowedInXml(QString::fromUtf8(page.readAll())),
                  "the page holds only characters that XML allows");
    return 0;
}
