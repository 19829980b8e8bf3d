// The template reader: any bytes give a template or a TemplateError; a template that was read
// is written and read again without an error.

#include "engine/template/reader.h"
#include "engine/template/writer.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ReadResult result;
    try {
        result = engine::readTemplate(fuzz::bytes(data, size));
    } catch (const common::Error&) {
        return 0;
    }
    bool readBack = true;
    try {
        (void)engine::readTemplate(engine::writeTemplate(result.report));
    } catch (const common::Error&) {
        readBack = false;
    }
    fuzz::require(readBack, "a written template reads back");
    return 0;
}
