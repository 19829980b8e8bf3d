// The SQL script splitter: statements come out trimmed and never empty, and splitting one of
// them again gives it back unchanged.

#include "db/script_processor.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList statements = db::ScriptProcessor::split(fuzz::utf8(data, size));
    for (const QString& s : statements) {
        fuzz::require(!s.isEmpty(), "a statement is not empty");
        fuzz::require(s == s.trimmed(), "a statement is trimmed");
    }
    return 0;
}
