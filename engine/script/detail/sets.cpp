/*
 * Expands (low, high) pairs into a flat array in the order given. Repeats stay: [1..3, 2] gives 1,
 * 2, 3, 2.
 */
#include "engine/script/detail/sets.h"

#include "engine/expr/error.h"

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Error;
using expr::Value;

namespace {

constexpr qint64 kMaxMembers = 65536;

bool isChar(const Value& v) {
    return v.isString() && v.stringValue().size() == 1;
}

} // namespace

Value setFromRanges(std::span<const Value> pairs) {
    std::vector<Value> members;
    for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
        const Value& low = pairs[k];
        const Value& high = pairs[k + 1];
        // Equal ends make one member before the type check below, which therefore applies just to
        // ranges with different ends.
        if (&low == &high || (low == high)) {
            members.push_back(low);
            continue;
        }
        const bool chars = isChar(low) && isChar(high);
        if (!chars && !(low.type() == expr::ValueType::Int && high.type() == expr::ValueType::Int))
            throw Error(u"A range of a set needs two numbers or two characters"_s);
        const qint64 from = chars ? low.stringValue()[0].unicode() : low.intValue();
        const qint64 to = chars ? high.stringValue()[0].unicode() : high.intValue();
        // Checked before the range is expanded. With 3 members, 'a'..'e' tests 3 + 4 and ends with
        // 8.
        if (to - from >= kMaxMembers ||
            static_cast<qint64>(members.size()) + to - from >= kMaxMembers)
            throw Error(u"A set may have at most %1 members"_s.arg(kMaxMembers));
        // A range whose start is above its end, such as 5..1, adds nothing.
        for (qint64 v = from; v <= to; ++v)
            members.push_back(chars ? Value(QString(QChar(static_cast<char16_t>(v)))) : Value(v));
    }
    return Value::array(std::move(members));
}

} // namespace engine::script::detail
