// The register answer reader: the line breaks of the client, the elements the lookup reads,
// the reference decoder and the reader of the REST interface's JSON answer.

#include "common/error.h"
#include "firmlook/elementreader.h"
#include "firmlook/registerclient.h"
#include "firmlook/restanswer.h"
#include "fuzz/fuzz_input.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text as the client hands it on: line breaks made CR LF.
    const QString answer = firmlook::withCrLf(fuzz::utf8(data, size));
    fuzz::require(!answer.contains(u"\r\r\n"_s), "no doubled CR before LF");
    static const char16_t* const names[] = {u"D:PZA", u"D:PSU", u"D:SSU", u"D:OF",
                                            u"D:DIC", u"D:N",   u"D:UC",  u"D:CD",
                                            u"D:CO",  u"D:PSC", u"D:NCO", u"D:AT"};
    for (const char16_t* name : names) {
        for (bool attributes : {false, true}) {
            try {
                (void)firmlook::readElement(QString::fromUtf16(name), answer, attributes);
            } catch (const common::Error&) {
            }
        }
    }
    try {
        (void)firmlook::decodeCharacterReferences(answer);
    } catch (const common::Error&) {
    }
    // The REST reader: ten lines for any JSON object, an error for anything else.
    (void)firmlook::restNotFound(answer);
    try {
        fuzz::require(firmlook::restFields(answer).size() == 10, "ten REST lines");
        (void)firmlook::restVatFlag(answer);
    } catch (const common::Error&) {
    }
    return 0;
}
