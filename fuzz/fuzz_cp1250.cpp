// The cp1250 codec: every byte comes back when decoded text is encoded again, and text that
// fits cp1250 survives encoding.

#include "common/codec.h"
#include "fuzz/fuzz_input.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString decoded = common::fromCp1250(bytes);
    fuzz::require(common::toCp1250(decoded) == bytes, "cp1250 bytes round-trip");
    fuzz::require(common::fitsCp1250(decoded), "decoded text fits cp1250");

    const QString text = fuzz::utf8(data, size);
    const QByteArray encoded = common::toCp1250(text);
    fuzz::require(encoded.size() == text.size(), "one byte per character");
    if (common::fitsCp1250(text))
        fuzz::require(common::fromCp1250(encoded) == text, "fitting text round-trips");

    const QStringList lines = common::splitLines(decoded);
    const QByteArray joined = common::toCp1250Lines(lines);
    fuzz::require(common::splitLines(common::fromCp1250(joined)) == lines,
                  "lines joined with CR LF split into the same lines");
    return 0;
}
