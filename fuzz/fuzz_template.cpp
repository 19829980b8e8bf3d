// The template reader: any bytes either give a template or a TemplateError.

#include "engine/template/reader.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        engine::ReadResult result = engine::readTemplate(fuzz::bytes(data, size));
        (void)result;
    } catch (const common::Error&) {
    }
    (void)engine::decodeLenient(fuzz::bytes(data, size));
    return 0;
}
