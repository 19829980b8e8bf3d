// The pages file reader: any text is read or refused; pages that were read are written and
// read back with the same page count.

#include "common/error.h"
#include "engine/pages/pagesfile.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::PreparedPages pages;
    try {
        if (!engine::readPagesText(fuzz::bytes(data, size), pages))
            return 0;
        const QByteArray written = engine::writePagesText(pages);
        engine::PreparedPages back;
        fuzz::require(engine::readPagesText(written, back), "written pages read back");
        fuzz::require(back.count() == pages.count(), "the same page count");
    } catch (const common::Error&) {
    }
    return 0;
}
