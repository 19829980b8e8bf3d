/*
 * Computes the value of a compiled expression by walking its node pool. Evaluator::eval is entered
 * for each node and recurses through evalNode, which hands operators to unary and binary. Those
 * two and compareValues work on plain values and hold the rules for mixing numbers, texts, dates,
 * sets and null. Fields, names, aggregates and host calls go to the Context; script variables and
 * routines need a frame and throw without one. An error receives its source position on the way
 * out, from the innermost eval it passes.
 */
#include "engine/expr/detail/evaluator.h"

#include "engine/expr/detail/builtins.h"
#include "engine/expr/error.h"
#include "engine/expr/format.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace engine::expr::detail {

namespace {

// Calls with up to this many arguments need no heap buffer. The buffer is a local of evalNode,
// which recurses, so a larger number costs stack in deeply nested expressions.
constexpr int kInlineArgs = 8;

// Bool is counted in, so it takes the numeric path in comparisons and when added to a text.
bool isNumberLike(const Value& v) {
    return v.isNumeric() || v.type() == ValueType::Bool;
}

// A text that reads as a number, for arithmetic and comparison with numbers.
bool numericText(const Value& v, double& out) {
    // The default settings are used and not the context's, so whether a text counts as a number
    // does not change with the host's separators.
    return v.isString() && parseNumber(v.stringValue(), out, FormatSettings::defaults());
}

double asNumber(const Value& v, BinOp) {
    if (v.isString()) {
        double d = 0;
        if (numericText(v, d))
            return d;
        throw Error(u"Text '%1' is not a number"_s.arg(v.stringValue()));
    }
    return v.toDouble();
}

// The != acts as an exclusive or: exactly one date operand makes the result a date, while two
// dates or none give a plain number.
Value numberResult(double d, const Value& a, const Value& b) {
    // date +/- number stays a date
    if ((a.type() == ValueType::DateTime) != (b.type() == ValueType::DateTime))
        return Value::dateTime(d);
    return Value(d);
}

// Add is union, Sub is difference, and the last branch takes any other operator as intersection,
// so callers pass only Add, Sub or Mul.
Value setOp(BinOp op, const Value& a, const Value& b) {
    if (a.type() == ValueType::Array && b.type() == ValueType::Array) {
        std::vector<Value> out;
        // Linear search by valuesEqual, so 1 and '1' are the same element, and elements of types
        // that cannot be compared throw.
        auto has = [](const std::vector<Value>& l, const Value& v) {
            for (const Value& x : l)
                if (valuesEqual(x, v))
                    return true;
            return false;
        };
        if (op == BinOp::Add) {
            // The items of a come first in their order, then those of b not yet present: [1, 2] +
            // [2, 3] gives [1, 2, 3].
            out = a.items();
            for (const Value& v : b.items())
                if (!has(out, v))
                    out.push_back(v);
        } else if (op == BinOp::Sub) {
            for (const Value& v : a.items())
                if (!has(b.items(), v))
                    out.push_back(v);
        } else {
            for (const Value& v : a.items())
                if (has(b.items(), v))
                    out.push_back(v);
        }
        return Value::array(std::move(out));
    }
    // a set held as a bit mask (Font.Style) with a set constructor
    const qint64 x = a.toSetMask(), y = b.toSetMask();
    // The same three operations on bits: 1 + 2 gives 3, and 3 - 1 gives 3 & ~1 = 2.
    if (op == BinOp::Add)
        return Value(x | y);
    if (op == BinOp::Sub)
        return Value(x & ~y);
    return Value(x & y);
}

} // namespace

Value unary(UnOp op, const Value& a) {
    switch (op) {
    case UnOp::Not:
        // Null stays null under Not and Neg instead of turning into True or 0.
        if (a.isNull())
            return a;
        // An integer has its bits flipped, so Not 5 is -6; other values are negated as Booleans.
        if (a.type() == ValueType::Int)
            return Value(~a.intValue());
        return Value(!a.toBool());
    case UnOp::Neg:
        if (a.isNull())
            return a;
        if (a.type() == ValueType::Int)
            return Value(-a.intValue());
        if (a.type() == ValueType::DateTime)
            return Value::dateTime(-a.floatValue());
        return Value(-asNumber(a, BinOp::Sub));
    // Plus turns a text into a number, or throws when it does not read as one; other values pass
    // unchanged.
    case UnOp::Plus:
        if (a.isString())
            return Value(asNumber(a, BinOp::Add));
        return a;
    }
    return a;
}

// Returns -1, 0 or 1. Null is settled before any type is looked at: two nulls are equal, and null
// sorts before everything else.
int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const ValueType ta = a.type(), tb = b.type();
    if (ta == ValueType::String && tb == ValueType::String)
        return std::clamp(a.stringValue().compare(b.stringValue()), -1, 1);
    auto num = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
    // Integers are compared as integers, since large neighbours can become equal as doubles.
    if (ta == ValueType::Int && tb == ValueType::Int)
        return a.intValue() < b.intValue() ? -1 : (a.intValue() > b.intValue() ? 1 : 0);
    const bool na = isNumberLike(a) || ta == ValueType::DateTime;
    const bool nb = isNumberLike(b) || tb == ValueType::DateTime;
    if (na && nb)
        return num(a.toDouble(), b.toDouble());
    if (na && tb == ValueType::String) {
        double d = 0;
        // A text compared with a date is read as a date. If that fails, the error is swallowed and
        // both are compared as texts below.
        if (ta == ValueType::DateTime) {
            try {
                return num(a.floatValue(), b.toDateTime());
            } catch (const Error&) {
            }
        } else if (numericText(b, d)) {
            return num(a.toDouble(), d);
        }
        // A text that is not a number is compared with the number's text form: 5 against 'abc'
        // compares '5' with 'abc'.
        return std::clamp(a.toString().compare(b.stringValue()), -1, 1);
    }
    // Swapping the sides and negating the result reuses the rules above. The swapped call has the
    // number first, so it does not get back here.
    if (ta == ValueType::String && nb)
        return -compareValues(b, a);
    if (ta == ValueType::Object && tb == ValueType::Object)
        return a.stringValue() == b.stringValue() && a.objectHandle() == b.objectHandle()
                   ? 0
                   : std::clamp(a.stringValue().compare(b.stringValue()), -1, 1);
    if (ta == ValueType::Array && tb == ValueType::Array) {
        const auto& x = a.items();
        const auto& y = b.items();
        // Length decides before content, so [9] sorts before [1, 1]. With equal lengths the first
        // differing item decides.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        for (size_t k = 0; k < x.size(); ++k)
            if (int c = compareValues(x[k], y[k]))
                return c;
        return 0;
    }
    throw Error(u"Cannot compare %1 with %2"_s.arg(a.debugString(), b.debugString()));
}

bool valuesEqual(const Value& a, const Value& b) {
    return compareValues(a, b) == 0;
}

// The order of the cases matters: comparisons, logic and shifts return first, then come sets,
// joining of texts, null, integers and finally floats.
Value binary(BinOp op, const Value& a, const Value& b) {
    switch (op) {
    case BinOp::Eq:
        return Value(compareValues(a, b) == 0);
    case BinOp::Ne:
        return Value(compareValues(a, b) != 0);
    // Null takes no part in ordering: Null < 1 and even Null <= Null are False, although Null =
    // Null is True. Without the tests compareValues would sort null first.
    case BinOp::Lt:
        return Value(!a.isNull() && !b.isNull() && compareValues(a, b) < 0);
    case BinOp::Gt:
        return Value(!a.isNull() && !b.isNull() && compareValues(a, b) > 0);
    case BinOp::Le:
        return Value(!a.isNull() && !b.isNull() && compareValues(a, b) <= 0);
    case BinOp::Ge:
        return Value(!a.isNull() && !b.isNull() && compareValues(a, b) >= 0);
    case BinOp::In:
        if (b.type() == ValueType::Array) {
            for (const Value& v : b.items())
                if (valuesEqual(a, v))
                    return Value(true);
            return Value(false);
        } else {
            // With bit masks every bit of a must be set in b: 1 in 3 is True, 3 in 1 is False. An
            // empty mask is in nothing.
            const qint64 bits = a.toSetMask();
            return Value(bits != 0 && (b.toSetMask() & bits) == bits);
        }
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor:
        // Two integers are combined bit by bit, so 6 and 3 gives 2; any other pair is combined as
        // Booleans.
        if (a.type() == ValueType::Int && b.type() == ValueType::Int) {
            const qint64 x = a.intValue(), y = b.intValue();
            return Value(op == BinOp::And ? (x & y) : op == BinOp::Or ? (x | y) : (x ^ y));
        } else {
            const bool x = a.toBool(), y = b.toBool();
            return Value(op == BinOp::And ? (x && y) : op == BinOp::Or ? (x || y) : (x != y));
        }
    case BinOp::Shl:
        // The count is reduced to 0..63, because shifting by 64 or more is undefined in C++; a
        // count of 65 shifts by 1.
        return Value(a.toInt() << (b.toInt() & 63));
    case BinOp::Shr:
        // The unsigned cast fills with zeros from the left instead of copying the sign, so -1 shr
        // 63 gives 1.
        return Value(static_cast<qint64>(static_cast<quint64>(a.toInt()) >> (b.toInt() & 63)));
    default:
        break;
    }
    // arithmetic
    if (a.type() == ValueType::Array || b.type() == ValueType::Array) {
        if (op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul)
            return setOp(op, a, b);
    }
    if (op == BinOp::Add) {
        if (a.isString() || b.isString()) {
            // 'a' + 'b' joins; a text that reads as a number adds to a number
            double x = 0, y = 0;
            // Two texts are joined even when both read as numbers: '1' + '2' gives '12'.
            if (a.isString() && b.isString()) {
                checkTextSize(a.stringValue().size() + b.stringValue().size());
                return Value(a.stringValue() + b.stringValue());
            }
            // Null adds nothing to a text; the text comes back as it is.
            if (a.isNull() || b.isNull())
                return a.isNull() ? b : a;
            const Value& s = a.isString() ? a : b;
            const Value& n = a.isString() ? b : a;
            // The parsed number goes into x or y, depending on the side the text stands on. '5' +
            // 3 gives the float 8, while 'a' + 3 fails the test and is joined to 'a3' below.
            if (isNumberLike(n) && numericText(s, a.isString() ? x : y)) {
                const double other = n.toDouble();
                return Value(a.isString() ? x + other : other + y);
            }
            const QString left = a.toString(), right = b.toString();
            checkTextSize(left.size() + right.size());
            return Value(left + right);
        }
    }
    // Must come after the text case, which keeps the text. From here on null makes the result
    // null, even when the divisor is zero.
    if (a.isNull() || b.isNull())
        return Value();
    if (op == BinOp::IntDiv || op == BinOp::Mod) {
        // A text operand is rounded to a whole number first: '7.6' div 2 is 8 div 2 = 4.
        const qint64 x = a.isString() ? std::llround(asNumber(a, op)) : a.toInt();
        const qint64 y = b.isString() ? std::llround(asNumber(b, op)) : b.toInt();
        if (y == 0)
            throw Error(u"Division by zero"_s);
        if (y == -1) // the smallest number divided by -1 does not fit: a float then
            return op == BinOp::Mod                          ? Value(qint64(0))
                   : x == std::numeric_limits<qint64>::min() ? Value(-double(x))
                                                             : Value(-x);
        // C++ division cuts towards zero and the remainder takes the sign of x: -7 div 2 is -3 and
        // -7 mod 2 is -1.
        return Value(op == BinOp::IntDiv ? x / y : x % y);
    }
    // Integers stay exact as long as the result fits. Div is left out because 7 / 2 must give 3.5.
    if (a.type() == ValueType::Int && b.type() == ValueType::Int && op != BinOp::Div) {
        qint64 r = 0;
        const qint64 x = a.intValue(), y = b.intValue();
        bool overflow = false;
        if (op == BinOp::Add)
            overflow = __builtin_add_overflow(x, y, &r);
        else if (op == BinOp::Sub)
            overflow = __builtin_sub_overflow(x, y, &r);
        else
            overflow = __builtin_mul_overflow(x, y, &r);
        // On overflow r is not used; the float arithmetic below gives an approximate result
        // instead.
        if (!overflow)
            return Value(r);
    }
    const double x = asNumber(a, op), y = asNumber(b, op);
    switch (op) {
    case BinOp::Add:
        return numberResult(x + y, a, b);
    case BinOp::Sub:
        if (a.type() == ValueType::DateTime && b.type() == ValueType::DateTime)
            return Value(x - y);
        return numberResult(x - y, a, b);
    case BinOp::Mul:
        return Value(x * y);
    case BinOp::Div:
        if (y == 0)
            throw Error(u"Division by zero"_s);
        return Value(x / y);
    default:
        break;
    }
    throw Error(u"Unsupported operator"_s);
}

// Gives the address of the script variable itself, not a copy, or nullptr when there is no frame
// or the node is not a variable. The pointer leads into the frame's storage and is good only as
// long as that storage is.
Value* Evaluator::slot(int node) const {
    const Node& n = m_p.nodes[node];
    if (!m_frame)
        return nullptr;
    if (n.op == Op::Local)
        return m_frame->locals + n.ref;
    if (n.op == Op::Global)
        return m_frame->globals + n.ref;
    return nullptr;
}

Value Evaluator::eval(int node) {
    const Node& n = m_p.nodes[node];
    // Constants cannot fail, so they skip the try block.
    if (n.op == Op::Const)
        return n.value;
    try {
        return evalNode(n);
    } catch (Error& e) {
        // Only an error without a position gets one. The innermost eval sees it first, so the
        // enclosing nodes find it set and leave it alone. The offset shifts the position from the
        // part of a memo to the whole text.
        if (e.position() < 0)
            e.setPosition(m_p.offset + n.pos);
        throw;
    }
}

Value Evaluator::evalNode(const Node& n) {
    switch (n.op) {
    case Op::Const:
        return n.value;
    case Op::Field:
        return m_ctx.field(m_p.fields[n.ref]);
    case Op::SysVar:
        return m_ctx.systemVariable(static_cast<SystemVariable>(n.sub));
    case Op::Name: {
        const NameRef& r = m_p.names[n.ref];
        Value out;
        if (m_ctx.lookup(r, out))
            return out;
        throw Error(u"Unknown variable or name '%1'"_s.arg(r.name));
    }
    case Op::Local:
    case Op::Global:
        if (!m_frame)
            throw Error(u"Script variable outside of the script"_s);
        return (n.op == Op::Local ? m_frame->locals : m_frame->globals)[n.ref];
    case Op::Aggregate:
        return m_ctx.aggregate(m_p.aggregates[n.ref]);
    case Op::Cond:
        // Only the chosen branch is evaluated, so IIF(x = 0, 0, 1 / x) does not divide by zero.
        return eval(n.a).toBool() ? eval(n.b) : eval(n.c);
    case Op::Unary:
        return unary(static_cast<UnOp>(n.sub), eval(n.a));
    case Op::Binary: {
        const auto op = static_cast<BinOp>(n.sub);
        // The right side waits until the tests below have passed. They look for Bool only: with an
        // integer on the left the operation may be bitwise and needs both sides.
        Value a = eval(n.a);
        // Boolean and/or stop early (Pascal's short-circuit evaluation)
        if (op == BinOp::And && a.type() == ValueType::Bool && !a.boolValue())
            return a;
        if (op == BinOp::Or && a.type() == ValueType::Bool && a.boolValue())
            return a;
        return binary(op, a, eval(n.b));
    }
    case Op::ScriptCall:
        if (!m_frame || !m_frame->hooks)
            throw Error(u"Script routine %1 outside of the script"_s.arg(n.name));
        // The arguments are not evaluated here; the hooks receive the node and this evaluator
        // instead of finished values.
        return m_frame->hooks->callRoutine(n, *this);
    case Op::Member: {
        const Value obj = eval(n.a);
        if (obj.type() != ValueType::Object)
            throw Error(u"'%1' is not an object (%2)"_s.arg(n.name, obj.debugString()));
        return m_ctx.getMember(obj, n.name);
    }
    case Op::Builtin:
    case Op::UserCall:
    case Op::ArrayCtor:
    case Op::Method:
    case Op::Index:
        // These take an argument list and go on below the switch.
        break;
    }
    // Calls: arguments first, in a buffer on the stack when they are few.
    Value inlineArgs[kInlineArgs];
    std::vector<Value> heapArgs;
    Value* args = inlineArgs;
    if (n.argc > kInlineArgs) {
        // Sized before args is pointed at its data and not resized later, which could move the
        // items and leave args dangling.
        heapArgs.resize(static_cast<size_t>(n.argc));
        args = heapArgs.data();
    }
    // Arguments are evaluated from left to right, and before the object of a method call or index.
    for (int k = 0; k < n.argc; ++k)
        args[k] = eval(m_p.args[static_cast<size_t>(n.firstArg + k)]);
    const std::span<const Value> argv(args, static_cast<size_t>(n.argc));
    switch (n.op) {
    case Op::Builtin:
        // The count is not compared with the table's limits here, so the compiled node must
        // already respect them.
        return builtin(n.ref).fn(argv, m_ctx);
    case Op::UserCall: {
        const FunctionRef& f = m_p.functions[n.ref];
        Value out;
        if (m_ctx.callFunction(f, argv, out))
            return out;
        // TfrxMemoView(Sender): a cast of a host object to its class keeps the object
        if (argv.size() == 1 && argv[0].type() == ValueType::Object && f.upper.startsWith(u'T'))
            return argv[0];
        throw Error(u"Unknown function '%1'"_s.arg(f.name));
    }
    case Op::ArrayCtor:
        // argv only views a buffer that ends with this call, so the items are copied into the
        // array.
        return Value::array(std::vector<Value>(argv.begin(), argv.end()));
    case Op::Method: {
        const Value obj = eval(n.a);
        if (obj.type() != ValueType::Object)
            throw Error(u"'%1' is not an object (%2)"_s.arg(n.name, obj.debugString()));
        Value out;
        if (m_ctx.callMethod(obj, n.name, argv, out))
            return out;
        throw Error(u"Unknown method %1.%2"_s.arg(obj.stringValue(), n.name));
    }
    case Op::Index: {
        const Value obj = eval(n.a);
        if (obj.isString()) {
            // s[i]: the i-th character, from 1
            const qint64 i = argv[0].toInt();
            if (i < 1 || i > obj.stringValue().size())
                throw Error(u"Index %1 out of range"_s.arg(i));
            return Value(QString(obj.stringValue()[i - 1]));
        }
        // Arrays count from 0, unlike the characters of a text above. Both use only the first
        // index, while an object gets all of them.
        if (obj.type() == ValueType::Array) {
            const qint64 i = argv[0].toInt();
            if (i < 0 || i >= static_cast<qint64>(obj.items().size()))
                throw Error(u"Index %1 out of range"_s.arg(i));
            return obj.items()[static_cast<size_t>(i)];
        }
        if (obj.type() == ValueType::Object)
            return m_ctx.getIndexed(obj, argv);
        throw Error(u"%1 cannot be indexed"_s.arg(obj.debugString()));
    }
    default:
        break;
    }
    throw Error(u"Unsupported expression"_s);
}

} // namespace engine::expr::detail
