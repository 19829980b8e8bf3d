// The parameter language: definition lines, the generated year and season lists, the optional,
// locked and allowed-operator lines and the link lines. The first input line is the key.

#include "common/codec.h"
#include "common/error.h"
#include "fuzz/fuzz_input.h"
#include "prehledy/params/param_language.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList lines = common::splitLines(fuzz::utf8(data, size));
    const QString key = lines.isEmpty() ? QString() : lines.takeFirst();
    for (const QString& line : lines) {
        const auto d = params::ParameterDefinition::parse(line);
        const auto allowed = params::allowedOperators(lines, d.key);
        fuzz::require(allowed.size() == params::operatorCount, "twelve operator flags");
        (void)params::shownOperators(d.type, allowed);
        (void)params::linkQuery(line, u"'01'"_s);
    }
    try {
        (void)params::expandGeneratedLists(lines, QDate(2026, 3, 14),
                                           params::SeasonKind::WholeYearAsIs);
    } catch (const common::Error&) {
    }
    (void)params::optionalFlag(lines, key);
    (void)params::isLocked(lines, key);
    (void)params::firstLineOfKey(lines, key, u';');
    const auto fetch = [&](const QString&) -> std::optional<QString> {
        return lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.join(u'\n'));
    };
    try {
        (void)params::copyLinkedValues(lines, lines, u"'01'"_s, fetch);
    } catch (const common::Error&) {
    }
    return 0;
}
