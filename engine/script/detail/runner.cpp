/*
 * Runs a compiled script by walking its statements and giving expressions to an Evaluator, which
 * calls back into callRoutine() for what only scripts have. exec() runs one statement and returns
 * a Flow that tells the enclosing blocks and loops how to go on; run() wraps a whole body with its
 * frame, limits and error location. A Runner lives for one entry call, while State carries
 * globals, depth, step and memory counts from one to the next. initGlobals() must come first,
 * because frames point into the globals it creates. Once State::stopped is set, no except or
 * finally block runs.
 */
#include "engine/script/detail/runner.h"

#include "engine/expr/detail/evaluator.h"
#include "engine/expr/error.h"
#include "engine/expr/format.h"
#include "engine/script/detail/rtl.h"
#include "engine/script/detail/sets.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Context;
using expr::Error;
using expr::Value;
using expr::ValueType;
using expr::detail::Evaluator;
using expr::detail::Frame;
using expr::detail::Node;
using expr::detail::Op;
using expr::detail::ScriptHooks;

namespace {

constexpr int kMaxDepth = 200;
constexpr qint64 kMaxArrayElements = 1'000'000;

// How a statement ended. Anything but Normal leaves the enclosing blocks; loops use up Break and
// Continue, while Exit passes through them up to run().
enum class Flow { Normal, Break, Continue, Exit };

class Runner : public ScriptHooks {
public:
    Runner(const Program& p, State& st, Context& ctx) : m_p(p), m_st(st), m_ctx(ctx) {}

    void initGlobals() {
        // Every global gets the initial value of its declaration before any initialiser runs, so
        // an initialiser that reads a global declared further down finds that value there.
        m_st.globals.assign(m_p.globals.size(), Value());
        for (size_t k = 0; k < m_p.globals.size(); ++k)
            m_st.globals[k] = m_p.globals[k].initial;
        // Set before the initialisers run, so it stays set even if one of them throws.
        m_st.initialised = true;
        Frame f{nullptr, m_st.globals.data(), this};
        Evaluator ev(m_p.exprs, m_ctx, &f);
        try {
            for (size_t k = 0; k < m_p.globals.size(); ++k)
                if (m_p.globals[k].initExpr >= 0)
                    m_st.globals[k] = ev.eval(m_p.globals[k].initExpr);
        } catch (Error& e) {
            locate(e, u"global variables"_s);
            throw;
        }
        // The values above were stored directly, without hold(), so the count starts again from
        // zero and takes the finished globals in one go.
        m_st.heldBytes = 0;
        hold(sizeOf(m_st.globals), -1);
    }

    // Does nothing for a script without a main block. The hidden locals are created anew for each
    // run.
    void runMain() {
        if (m_p.main < 0)
            return;
        std::vector<Value> locals = initialLocals(m_p.mainLocals);
        run(-1, m_p.main, locals, u"main block"_s);
    }

    // Entry for calls from outside the script. There is no calling frame, so values of var
    // parameters are not handed back, and the slots below `base` of a nested routine keep their
    // initial values.
    Value call(int index, std::span<const Value> args) {
        const Routine& r = m_p.routines[static_cast<size_t>(index)];
        // Must come before the arguments are stored: it guarantees that they fit into the
        // parameter slots of `locals`.
        checkArgumentCount(r, static_cast<int>(args.size()));
        std::vector<Value> locals = initialLocals(r.locals);
        for (size_t k = 0; k < args.size(); ++k)
            locals[static_cast<size_t>(r.base) + k] = args[k];
        fillDefaults(r, static_cast<int>(args.size()), locals, nullptr);
        run(index, r.body, locals, r.name);
        return r.resultSlot >= 0 ? locals[static_cast<size_t>(r.resultSlot)] : Value();
    }

    // Called by the Evaluator for each ScriptCall node; Node::sub says which of the fields a, b, c
    // and ref mean something.
    Value callRoutine(const Node& call, Evaluator& caller) override {
        switch (static_cast<CallKind>(call.sub)) {
        case CallKind::Routine:
            return callScriptRoutine(call, caller);
        case CallKind::Rtl: {
            // The number of arguments was checked when the call was compiled, so the library
            // function gets them as they are.
            std::vector<Value> args = evalArgs(call, caller);
            return rtl(call.ref).fn(args, m_ctx);
        }
        case CallKind::WithName:
        case CallKind::WithNameStmt:
            return withName(call, caller);
        case CallKind::SetCtor: {
            std::vector<Value> pairs;
            // Arguments come as (low, high) pairs of nodes. A single value names the same node
            // twice and is evaluated once: [n, 3..m] with n = 1 and m = 5 gives the values 1, 1,
            // 3, 5.
            for (int k = 0; k < call.argc; k += 2) {
                const int low = m_p.exprs.args[static_cast<size_t>(call.firstArg + k)];
                const int high = m_p.exprs.args[static_cast<size_t>(call.firstArg + k + 1)];
                pairs.push_back(caller.eval(low));
                pairs.push_back(high == low ? pairs.back() : caller.eval(high));
            }
            return setFromRanges(pairs);
        }
        case CallKind::ExceptionMessage:
            // Outside an except block there is no handled error and the text is empty.
            return Value(m_handling.empty() ? QString() : m_handling.back().message());
        case CallKind::Element: {
            const Value array = caller.eval(call.a);
            const qint64 index = caller.eval(call.b).toInt();
            return array.items()[elementIndex(array, index, call.ref)];
        }
        }
        throw Error(u"Unsupported call"_s);
    }

private:
    static std::vector<Value> initialLocals(const std::vector<VarDecl>& decls) {
        std::vector<Value> locals(decls.size());
        for (size_t k = 0; k < decls.size(); ++k)
            locals[k] = decls[k].initial;
        return locals;
    }

    static void checkArgumentCount(const Routine& r, int argc) {
        if (argc < r.minParams || argc > r.paramCount) {
            // With one required and one optional parameter this reads "1 to 2"; without optional
            // ones it is a single number.
            const QString wanted = r.minParams == r.paramCount
                                       ? QString::number(r.paramCount)
                                       : u"%1 to %2"_s.arg(r.minParams).arg(r.paramCount);
            throw Error(u"%1 needs %2 arguments, not %3"_s.arg(r.name, wanted).arg(argc), -1, -1,
                        r.name);
        }
    }

    // Parameters left out take their default values.
    void fillDefaults(const Routine& r, int argc, std::vector<Value>& locals, Evaluator* caller) {
        // A default is evaluated in the frame of the caller, or in the routine's own new frame
        // when the call comes from outside the script.
        for (int k = argc; k < r.paramCount; ++k) {
            const int node = r.defaults[static_cast<size_t>(k)];
            if (node < 0)
                continue;
            Frame f{locals.data(), m_st.globals.data(), this};
            Evaluator ev(m_p.exprs, m_ctx, caller ? caller->frame() : &f);
            locals[static_cast<size_t>(r.base + k)] = ev.eval(node);
        }
    }

    std::vector<Value> evalArgs(const Node& call, Evaluator& caller) const {
        std::vector<Value> args;
        args.reserve(static_cast<size_t>(call.argc));
        for (int k = 0; k < call.argc; ++k)
            args.push_back(caller.eval(m_p.exprs.args[static_cast<size_t>(call.firstArg + k)]));
        return args;
    }

    // The innermost running frame of a routine (a nested routine's parent), or null.
    Value* frameOf(int routine) const {
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
            if (it->first == routine)
                return it->second;
        return nullptr;
    }

    Value callScriptRoutine(const Node& call, Evaluator& caller) {
        const Routine& r = m_p.routines[static_cast<size_t>(call.ref)];
        checkArgumentCount(r, call.argc);
        std::vector<Value> locals = initialLocals(r.locals);
        // a nested routine works on its parent's variables: copied in, and back after the call
        Value* parent = r.parent >= 0 ? frameOf(r.parent) : nullptr;
        // The first `base` slots of a nested routine stand for its parent's locals. With a base of
        // 3, slots 0 to 2 are copied and the first argument goes to slot 3. When the parent is not
        // running, they keep their initial values.
        if (parent)
            std::copy(parent, parent + r.base, locals.begin());
        // Arguments are evaluated in the caller's frame, before the new one exists.
        for (int k = 0; k < call.argc; ++k)
            locals[static_cast<size_t>(r.base + k)] =
                caller.eval(m_p.exprs.args[static_cast<size_t>(call.firstArg + k)]);
        fillDefaults(r, call.argc, locals, &caller);
        run(call.ref, r.body, locals, r.name);
        // Must stay ahead of the var parameters below: if the parent passes one of its own
        // variables, the value of the parameter has to win over the copy of that variable. When
        // run() throws, neither step happens.
        if (parent)
            std::copy(locals.begin(), locals.begin() + r.base, parent);
        // var parameters: the values go back to the caller's variables
        for (int k = 0; k < call.argc; ++k) {
            if (!r.varParams[static_cast<size_t>(k)])
                continue;
            const int arg = m_p.exprs.args[static_cast<size_t>(call.firstArg + k)];
            // An argument that is no variable, such as a sum, is accepted for a var parameter and
            // its new value is dropped. For an element like a[i], assign() evaluates the index
            // again after the call.
            if (assignable(arg))
                assign(arg, locals[static_cast<size_t>(r.base + k)], caller);
        }
        return r.resultSlot >= 0 ? locals[static_cast<size_t>(r.resultSlot)] : Value();
    }

    // Must name the same kinds of node that assign() can store into. A name inside "with" counts
    // only when it was not written as a call.
    bool assignable(int node) const {
        const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
        if (n.op == Op::ScriptCall)
            return (n.sub == static_cast<quint8>(CallKind::WithName) && n.c == 0) ||
                   n.sub == static_cast<quint8>(CallKind::Element);
        return n.op == Op::Local || n.op == Op::Global || n.op == Op::Member || n.op == Op::Index;
    }

    // A name inside "with": a member (or method) of the innermost with object that has it,
    // else what the name means outside.
    Value withName(const Node& call, Evaluator& caller) {
        const std::vector<int>& chain = m_p.withChains[static_cast<size_t>(call.b)];
        std::optional<Error> memberError;
        QStringList refused;
        std::vector<Value> args;
        if (call.c)
            args = evalArgs(call, caller);
        for (int slot : chain) {
            const Value obj = caller.frame()->locals[slot];
            // A with object that is not a host object has no members to offer and is passed over.
            if (obj.type() != ValueType::Object)
                continue;
            // An object that is known to lack the name is not asked again.
            const QString key = memberKey(u"get"_s, obj, call.name);
            if (m_st.notMembers.contains(key))
                continue;
            try {
                Value out;
                if (call.c || static_cast<CallKind>(call.sub) == CallKind::WithNameStmt) {
                    if (m_ctx.callMethod(obj, call.name, args, out)) {
                        remember(refused);
                        return out;
                    }
                    // A name written as a call can only be a method of the object; a bare name is
                    // also tried as a member below.
                    if (call.c)
                        continue;
                }
                out = m_ctx.getMember(obj, call.name);
                remember(refused);
                return out;
            } catch (const Error& e) {
                // An error from an exceeded limit must end the script and may not be taken for a
                // missing member.
                if (m_st.stopped)
                    throw;
                refused.append(key);
                if (!memberError)
                    memberError = e;
            }
        }
        try {
            Value out = caller.eval(call.a);
            remember(refused);
            return out;
        } catch (const Error&) {
            // If the name fails outside as well, the first refusal by a with object is reported
            // instead of the outer error. The refusals are not remembered then, so the next
            // attempt reports the same error.
            if (memberError && !m_st.stopped)
                throw *memberError;
            throw;
        }
    }

    // Reading and writing have separate keys, because a member may be readable and yet refuse to
    // be set. Object and name are upper-cased, so spelling in another case finds the same entry.
    static QString memberKey(const QString& access, const Value& obj, const QString& name) {
        return access + u'\n' + obj.stringValue().toUpper() + u'\n' + name.toUpper();
    }

    // The refusals of a name that was then found elsewhere (bounded: names are few).
    void remember(const QStringList& refused) {
        // When the set is full, further refusals are just not recorded: the name still resolves,
        // only with another attempt on the object each time.
        for (const QString& key : refused)
            if (m_st.notMembers.size() < 10000)
                m_st.notMembers.insert(key);
    }

    // The position in `array` of a[index] of an array whose first element is a[low].
    static size_t elementIndex(const Value& array, qint64 index, qint64 low) {
        if (array.type() != ValueType::Array)
            throw Error(u"%1 is not an array"_s.arg(array.debugString()));
        const auto size = static_cast<qint64>(array.items().size());
        // For an array declared 3..7 there are 5 elements: index 7 gives 7 - 3 = 4, the last
        // position, and index 8 is refused with the range 3..7 in the message.
        if (index < low || index - low >= size)
            throw Error(u"Index %1 is outside the array (%2..%3)"_s.arg(index).arg(low).arg(
                low + size - 1));
        return static_cast<size_t>(index - low);
    }

    void locate(Error& e, const QString& where) const {
        if (e.line() >= 0)
            return; // an inner routine has already named itself
        int line = 0, column = 0;
        // Until here the position is an offset into the source; from here on the error carries a
        // line and a column. An error without a position is put at the start of the source and its
        // column stays -1.
        m_p.lineOf(std::max(e.position(), 0), line, column);
        e.setLine(line);
        e.setPosition(e.position() >= 0 ? column : -1);
        e.setWhere(where);
    }

    // Runs a body on `locals`, which the caller has filled with arguments and defaults and from
    // which it reads the result afterwards. Depth and frame list are put back on return and on an
    // Error.
    void run(int routine, int body, std::vector<Value>& locals, const QString& where) {
        // The depth is kept in State, so runs nested through several Runners add up. This error
        // does not set `stopped`, so a script can catch it.
        if (m_st.depth >= kMaxDepth)
            throw Error(u"Routine calls nested deeper than %1 levels"_s.arg(kMaxDepth));
        countStep(-1);
        ++m_st.depth;
        m_frames.emplace_back(routine, locals.data());
        // The frame and m_frames hold the bare address of the locals, so the vector must not be
        // resized while the body runs.
        Frame f{locals.data(), m_st.globals.data(), this};
        Evaluator ev(m_p.exprs, m_ctx, &f);
        try {
            // local variables with an initial value ("var n: Integer = 1")
            const std::vector<VarDecl>& decls =
                routine >= 0 ? m_p.routines[static_cast<size_t>(routine)].locals : m_p.mainLocals;
            // Slots below `base` hold the parent's current values; running their initialisers
            // again would overwrite them.
            const size_t first =
                routine >= 0 ? static_cast<size_t>(m_p.routines[static_cast<size_t>(routine)].base)
                             : 0;
            for (size_t k = first; k < decls.size(); ++k)
                if (decls[k].initExpr >= 0)
                    locals[k] = ev.eval(decls[k].initExpr);
            // Arguments, defaults and initialisers went into the slots without hold(), so their
            // size is counted here at once; afterwards assign() adds only differences.
            hold(sizeOf(locals), -1);
            // The returned Flow is dropped: this is where an exit ends, having left every
            // statement of the body.
            exec(body, ev);
        } catch (Error& e) {
            hold(-sizeOf(locals), -1);
            --m_st.depth;
            m_frames.pop_back();
            locate(e, where);
            throw;
        }
        hold(-sizeOf(locals), -1);
        --m_st.depth;
        m_frames.pop_back();
    }

    // Bytes of the values, counted up to a little past the limit.
    static qint64 sizeOf(const std::vector<Value>& values) {
        const qint64 limit = expr::scriptMemoryLimit();
        qint64 bytes = 0;
        // Each value is measured only up to what is left of the limit plus one byte, so one huge
        // value does not have to be walked to its end.
        for (const Value& v : values)
            if ((bytes += expr::memorySize(v, limit + 1 - bytes)) > limit)
                break;
        return bytes;
    }

    // The variables hold `bytes` more (or fewer).
    void hold(qint64 bytes, int pos) const {
        m_st.heldBytes = std::max<qint64>(0, m_st.heldBytes + bytes);
        const qint64 limit = expr::scriptMemoryLimit();
        // Only growth can fail; giving bytes back never throws. The amount is taken off again
        // before the throw because the value will not be stored.
        if (bytes > 0 && m_st.heldBytes > limit) {
            m_st.stopped = true;
            m_st.heldBytes -= bytes;
            throw Error(u"The script's variables would hold more than %1 MB (texts, arrays)"_s.arg(
                            limit >> 20),
                        pos);
        }
    }

    void countIteration(qint64& count, const Stmt& s) const {
        // Counts the rounds of one execution of a loop; countStep() counts rounds and routine
        // starts over the whole script. So nested loops that each stay below their own limit still
        // come to an end.
        if (++count > m_st.iterationLimit) {
            m_st.stopped = true;
            throw Error(u"Loop stopped after %1 iterations"_s.arg(m_st.iterationLimit), s.pos);
        }
        countStep(s.pos);
    }

    void countStep(int pos) const {
        if (++m_st.steps > m_st.stepLimit()) {
            // Has to be set before the throw, otherwise an except block of the script could catch
            // the error and carry on.
            m_st.stopped = true;
            throw Error(u"Script stopped after %1 steps"_s.arg(m_st.stepLimit()), pos);
        }
    }

    Flow exec(int index, Evaluator& ev) {
        // A negative index stands for a statement that is not there, such as a missing else
        // branch.
        if (index < 0)
            return Flow::Normal;
        const Stmt& s = m_p.stmts[static_cast<size_t>(index)];
        try {
            return execStmt(s, ev);
        } catch (Error& e) {
            // The innermost statement gives its position to an error that has none. An error with
            // a line was already located in a called routine, and its position is a column by now,
            // so it must not be touched.
            if (e.position() < 0 && e.line() < 0)
                e.setPosition(s.pos);
            throw;
        }
    }

    // Statements of a loop body in order; stops at the first break, continue or exit.
    Flow execList(const std::vector<int>& list, Evaluator& ev) {
        for (int c : list) {
            const Flow f = exec(c, ev);
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    }

    Flow execStmt(const Stmt& s, Evaluator& ev) {
        switch (s.kind) {
        case StmtKind::Empty:
            return Flow::Normal;
        case StmtKind::Block:
            return execList(s.children, ev);
        case StmtKind::Assign:
            // The value is computed before the index or object expressions of the target are
            // evaluated.
            assign(s.target, ev.eval(s.expr), ev);
            return Flow::Normal;
        case StmtKind::Call: {
            const Node& n = m_p.exprs.nodes[static_cast<size_t>(s.expr)];
            if (n.op == Op::Member) {
                // Engine.NewPage: a method without arguments
                const Value obj = ev.eval(n.a);
                if (obj.type() != ValueType::Object)
                    throw Error(u"'%1' is not an object"_s.arg(n.name), n.pos);
                Value out;
                // If the object has no such method, the name is read as a member and the value is
                // dropped.
                if (!m_ctx.callMethod(obj, n.name, {}, out))
                    m_ctx.getMember(obj, n.name);
                return Flow::Normal;
            }
            ev.eval(s.expr);
            return Flow::Normal;
        }
        case StmtKind::If:
            // A condition that fails without an else part reaches exec() with -1 and does nothing.
            return exec(ev.eval(s.expr).toBool() ? s.children[0] : s.children[1], ev);
        case StmtKind::While: {
            qint64 count = 0;
            // A body that ends in Normal or Continue leads to the next test of the condition.
            while (ev.eval(s.expr).toBool()) {
                countIteration(count, s);
                const Flow f = exec(s.children[0], ev);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
            return Flow::Normal;
        }
        case StmtKind::Repeat: {
            qint64 count = 0;
            for (;;) {
                countIteration(count, s);
                const Flow f = execList(s.children, ev);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
                // Tested after the body, and also after a continue, so the body runs at least
                // once.
                if (ev.eval(s.expr).toBool())
                    break;
            }
            return Flow::Normal;
        }
        case StmtKind::For:
            return execFor(s, ev);
        case StmtKind::Case:
            return execCase(s, ev);
        case StmtKind::Try:
            return execTry(s, ev);
        case StmtKind::With:
            // Each object is evaluated once and kept in a hidden local, so names in the body refer
            // to the same object even if the script changes the variable it came from.
            for (size_t k = 0; k < s.args.size(); ++k)
                ev.frame()->locals[s.withSlots[k]] = ev.eval(s.args[k]);
            return exec(s.children[0], ev);
        case StmtKind::Raise:
            if (s.expr < 0) {
                if (m_handling.empty())
                    throw Error(u"'raise' without an error to raise again"_s, s.pos);
                // Throws a copy of the error whose except block is running, with the position and
                // line it already had.
                throw m_handling.back();
            }
            throw Error(ev.eval(s.expr).toString(m_ctx.formatSettings()), s.pos);
        case StmtKind::Exit:
            // The value of exit(value) is stored through assign() first; the callers of run() read
            // the result slot after the body has ended.
            if (s.expr >= 0)
                assign(s.target, ev.eval(s.expr), ev);
            return Flow::Exit;
        case StmtKind::Break:
            return Flow::Break;
        case StmtKind::Continue:
            return Flow::Continue;
        case StmtKind::VarProc:
            varProc(s, ev);
            return Flow::Normal;
        }
        return Flow::Normal;
    }

    // Both bounds are evaluated once, before the first round. A loop whose range is empty, such as
    // 5 to 3, leaves the variable as it was.
    Flow execFor(const Stmt& s, Evaluator& ev) {
        const Value fromValue = ev.eval(s.expr);
        const Value toValue = ev.eval(s.expr2);
        // for c := 'a' to 'z': a loop over characters
        const bool chars = fromValue.isString() && fromValue.stringValue().size() == 1;
        auto ordinal = [&](const Value& v) {
            // A character counts by its UTF-16 code: 'a' to 'c' runs from 97 to 99, and the
            // variable receives the characters, not the codes.
            return chars && v.isString() && v.stringValue().size() == 1
                       ? static_cast<qint64>(v.stringValue()[0].unicode())
                       : v.toInt();
        };
        const qint64 from = ordinal(fromValue);
        const qint64 to = ordinal(toValue);
        Value* var = ev.slot(s.target);
        qint64 count = 0;
        // The loop counts in `i` and writes it to the variable at the start of each round, so
        // assigning to the variable in the body does not change the number of rounds.
        for (qint64 i = from; s.flag ? i >= to : i <= to; s.flag ? --i : ++i) {
            countIteration(count, s);
            *var = chars ? Value(QString(QChar(static_cast<char16_t>(i)))) : Value(i);
            const Flow f = exec(s.children[0], ev);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
        }
        return Flow::Normal;
    }

    // Branches are tried in order and the first match wins; values of later branches are then not
    // evaluated. Without a match the else statement runs, if there is one.
    Flow execCase(const Stmt& s, Evaluator& ev) {
        const Value v = ev.eval(s.expr);
        for (const CaseBranch& b : s.branches) {
            for (size_t k = 0; k < b.values.size(); ++k) {
                const Value low = ev.eval(b.values[k]);
                // A range includes both ends, and its upper end is evaluated only when the lower
                // one fits. A null value matches no range, though it can equal a single value.
                const bool hit = b.highs[k] < 0
                                     ? expr::detail::valuesEqual(v, low)
                                     : !v.isNull() && expr::detail::compareValues(v, low) >= 0 &&
                                           expr::detail::compareValues(v, ev.eval(b.highs[k])) <= 0;
                if (hit)
                    return exec(b.stmt, ev);
            }
        }
        return exec(s.elseStmt, ev);
    }

    Flow execTry(const Stmt& s, Evaluator& ev) {
        // try ... finally: the second block runs after the first however that ended, unless the
        // script was stopped.
        if (s.flag) {
            Flow f = Flow::Normal;
            try {
                f = exec(s.children[0], ev);
            } catch (const Error&) {
                // The Flow of the finally block is ignored here, so an exit inside it does not
                // swallow the error. An error raised by the block itself replaces the first one.
                if (!m_st.stopped)
                    exec(s.children[1], ev);
                throw;
            }
            const Flow g = exec(s.children[1], ev);
            // A break, continue or exit in the finally block overrides the way the body ended;
            // otherwise an exit in the body still takes effect after the block.
            return g != Flow::Normal ? g : f;
        }
        const int depth = m_st.depth;
        const size_t frames = m_frames.size();
        try {
            return exec(s.children[0], ev);
        } catch (const Error& e) {
            if (m_st.stopped)
                throw; // a script that ran too long ends, whatever it catches
            m_st.depth = depth;
            m_frames.resize(frames);
            // A stack, because an except block may contain another try: ExceptionMessage and a
            // bare raise use the error on top.
            m_handling.push_back(e);
            // Takes the error off the stack however the handler ends, also when it raises an error
            // of its own.
            struct Pop {
                std::vector<Error>& v;
                ~Pop() { v.pop_back(); }
            } pop{m_handling};
            if (s.handlers.empty())
                return exec(s.children[1], ev);
            // every class matches: the first handler takes the error
            const ExceptionHandler& h = s.handlers.front();
            // The variable of "on E" receives just the message text.
            if (h.slot >= 0)
                ev.frame()->locals[h.slot] = Value(e.message());
            return exec(h.stmt, ev);
        }
    }

    // Stores into whatever `target` names. Elements are stored by rebuilding the array or text and
    // calling this again for what holds it, until a variable or a member is reached.
    void assign(int target, const Value& value, Evaluator& ev) {
        const Node& n = m_p.exprs.nodes[static_cast<size_t>(target)];
        switch (n.op) {
        case Op::Local:
        case Op::Global: {
            Value* slot = ev.slot(target);
            const qint64 limit = expr::scriptMemoryLimit();
            // Counts only the difference between the new and the old value, and does so before the
            // store: if the limit is passed, the variable keeps its old value.
            hold(expr::memorySize(value, limit + 1) - expr::memorySize(*slot, limit + 1), n.pos);
            *slot = value;
            return;
        }
        case Op::Member: {
            const Value obj = ev.eval(n.a);
            if (obj.type() != ValueType::Object)
                throw Error(u"Cannot set '%1': not an object (%2)"_s.arg(n.name, obj.debugString()),
                            n.pos);
            try {
                m_ctx.setMember(obj, n.name, value);
            } catch (Error& e) {
                if (e.position() < 0)
                    e.setPosition(n.pos);
                throw;
            }
            return;
        }
        case Op::Index:
            assignIndexed(n, value, ev);
            return;
        case Op::ScriptCall:
            if (static_cast<CallKind>(n.sub) == CallKind::WithName) {
                assignWithName(n, value, ev);
                return;
            }
            if (static_cast<CallKind>(n.sub) == CallKind::Element) {
                // The low bound was recorded in the node when the declared array was compiled.
                storeElement(n.a, ev.eval(n.b).toInt(), n.ref, value, ev, n.pos);
                return;
            }
            break;
        default:
            break;
        }
        throw Error(u"Cannot assign to this"_s, n.pos);
    }

    // Offers the value to the with objects from the innermost outwards, as withName() does for
    // reading, and then to the variable outside. A refusal is kept so that it can be reported if
    // nothing takes the value.
    void assignWithName(const Node& n, const Value& value, Evaluator& ev) {
        std::optional<Error> memberError;
        QStringList refused;
        for (int slot : m_p.withChains[static_cast<size_t>(n.b)]) {
            const Value obj = ev.frame()->locals[slot];
            if (obj.type() != ValueType::Object)
                continue;
            const QString key = memberKey(u"set"_s, obj, n.name);
            if (m_st.notMembers.contains(key))
                continue;
            try {
                m_ctx.setMember(obj, n.name, value);
                remember(refused);
                return;
            } catch (const Error& e) {
                if (m_st.stopped)
                    throw;
                refused.append(key);
                if (!memberError)
                    memberError = e;
            }
        }
        if (assignable(n.a)) {
            assign(n.a, value, ev);
            // Only reached when the outer assignment succeeded, so a name that fails everywhere is
            // not recorded as refused.
            remember(refused);
            return;
        }
        if (memberError)
            throw *memberError;
        throw Error(u"Cannot assign to '%1'"_s.arg(n.name), n.pos);
    }

    // s[i] := c, a[i] := v, a[i][j] := v, Object[i] := v.
    void assignIndexed(const Node& n, const Value& value, Evaluator& ev) {
        const Value index = ev.eval(m_p.exprs.args[static_cast<size_t>(n.firstArg)]);
        const Value current = ev.eval(n.a);
        // Texts and arrays are changed through their holder, which therefore must be assignable
        // itself; a host object sets the element on its own and needs no store back.
        if ((current.isString() || current.type() == ValueType::Array) && assignable(n.a)) {
            storeElement(n.a, index.toInt(), 0, value, ev, n.pos);
            return;
        }
        if (current.type() != ValueType::Object)
            throw Error(u"Cannot assign to an element of %1"_s.arg(current.debugString()), n.pos);
        std::vector<Value> indexes{index};
        for (int k = 1; k < n.argc; ++k)
            indexes.push_back(ev.eval(m_p.exprs.args[static_cast<size_t>(n.firstArg + k)]));
        m_ctx.setIndexed(current, indexes, value);
    }

    // Sets one character of a text (from 1) or one element of an array (from `low`) held by
    // `base`, and stores the changed whole back into it.
    void storeElement(int base, qint64 index, qint64 low, const Value& value, Evaluator& ev,
                      int pos) {
        // For a[1][2] := v the base is a[1]: its row is copied, item 2 is replaced, and assign()
        // stores the row into a[1], which comes back here with base a and replaces item 1.
        const Value current = ev.eval(base);
        if (current.isString()) {
            QString s = current.stringValue();
            // Texts count from 1 whatever `low` says, and an index cannot extend the text: it must
            // name an existing character.
            if (index < 1 || index > s.size())
                throw Error(u"Index %1 out of range"_s.arg(index), pos);
            const QString c = value.toString(m_ctx.formatSettings());
            if (c.size() != 1)
                throw Error(u"A character is expected"_s, pos);
            s[index - 1] = c[0];
            assign(base, Value(s), ev);
            return;
        }
        std::vector<Value> items;
        size_t at = 0;
        try {
            at = elementIndex(current, index, low);
        } catch (Error& e) {
            // elementIndex() throws without a position, so the place of the assignment is added
            // here.
            e.setPosition(pos);
            throw;
        }
        items = current.items();
        items[at] = value;
        assign(base, Value::array(std::move(items)), ev);
    }

    static Value resized(const Value& current, qint64 size, const Value& element) {
        // The limit holds for the length of a text too. Growing fills a text with blanks and an
        // array with `element`; shrinking cuts off the end.
        if (size < 0 || size > kMaxArrayElements)
            throw Error(u"Arrays may have at most %1 elements"_s.arg(kMaxArrayElements));
        if (current.isString()) {
            QString s = current.stringValue();
            s.resize(size, u' ');
            return Value(s);
        }
        std::vector<Value> items = current.items();
        items.resize(static_cast<size_t>(size), element);
        return Value::array(std::move(items));
    }

    void varProc(const Stmt& s, Evaluator& ev) {
        // `arg` evaluates its node anew at each call, and `set` goes through assign(), so the
        // argument may be an element or a member as well as a variable.
        auto arg = [&](size_t k) { return ev.eval(s.args[k]); };
        auto set = [&](size_t k, const Value& v) { assign(s.args[k], v, ev); };
        switch (static_cast<VarProc>(s.sub)) {
        case VarProc::Inc:
        case VarProc::Dec: {
            // The step defaults to 1 and may be negative: Inc(n, -2) lowers n by 2.
            const qint64 step = s.args.size() > 1 ? arg(1).toInt() : 1;
            const qint64 sign = static_cast<VarProc>(s.sub) == VarProc::Inc ? 1 : -1;
            set(0, Value(arg(0).toInt() + sign * step));
            return;
        }
        case VarProc::DecodeDate: {
            // The date is split up before the first result is stored, so a result may go into the
            // variable that held the date.
            const QDate d = expr::fromDays(arg(0).toDateTime()).date();
            set(1, Value(d.year()));
            set(2, Value(d.month()));
            set(3, Value(d.day()));
            return;
        }
        case VarProc::DecodeTime: {
            const QTime t = expr::fromDays(arg(0).toDateTime()).time();
            set(1, Value(t.hour()));
            set(2, Value(t.minute()));
            set(3, Value(t.second()));
            set(4, Value(t.msec()));
            return;
        }
        case VarProc::Delete: {
            QString str = arg(0).toString(m_ctx.formatSettings());
            const qint64 from = arg(1).toInt(), count = arg(2).toInt();
            // A start outside the text or a count below 1 removes nothing; a count past the end
            // removes up to the end. Delete(s, 2, 3) turns 'abcdef' into 'aef'.
            if (from >= 1 && from <= str.size() && count > 0)
                str.remove(from - 1, count);
            set(0, Value(str));
            return;
        }
        case VarProc::Insert: {
            QString str = arg(1).toString(m_ctx.formatSettings());
            const QString sub = arg(0).toString(m_ctx.formatSettings());
            // A position before the text inserts at the front, one past the end appends: for 'abc'
            // the position is kept within 1 to 4.
            const qint64 at = std::clamp<qint64>(arg(2).toInt(), 1, str.size() + 1);
            str.insert(at - 1, sub);
            set(1, Value(str));
            return;
        }
        case VarProc::SetLength: {
            const Value element = ev.eval(s.expr2);
            if (s.args.size() > 2) { // SetLength(a, rows, columns)
                // The row serves as the initial value of new elements: SetLength(a, 2, 3) on an
                // empty array gives two rows of three elements.
                const Value row = resized(Value::array({}), arg(2).toInt(), element);
                set(0, resized(arg(0), arg(1).toInt(), row));
            } else {
                set(0, resized(arg(0), arg(1).toInt(), element));
            }
            return;
        }
        case VarProc::Include:
        case VarProc::Exclude: {
            const Value member = arg(1);
            std::vector<Value> items;
            bool found = false;
            // Sets are arrays of their members. Include copies them all and appends the member
            // only if no equal one was found, so it adds no duplicate; Exclude leaves out whatever
            // equals the member.
            for (const Value& v : arg(0).items()) {
                const bool same = expr::detail::valuesEqual(v, member);
                found = found || same;
                if (!same || static_cast<VarProc>(s.sub) == VarProc::Include)
                    items.push_back(v);
            }
            if (!found && static_cast<VarProc>(s.sub) == VarProc::Include)
                items.push_back(member);
            set(0, Value::array(std::move(items)));
            return;
        }
        }
    }

    const Program& m_p;
    State& m_st;
    Context& m_ctx;
    // The addresses belong to the locals of calls still in progress; run() removes an entry before
    // its vector goes away.
    std::vector<std::pair<int, Value*>> m_frames; // running routines (-1: main) and locals
    std::vector<Error> m_handling;                // errors whose except block runs
};

} // namespace

// Each entry point builds a new Runner, so frames and handled errors start out empty, while the
// counts in `st` carry on.
void initGlobals(const Program& p, State& st, Context& ctx) {
    Runner(p, st, ctx).initGlobals();
}

void runMain(const Program& p, State& st, Context& ctx) {
    Runner(p, st, ctx).runMain();
}

// `index` is used unchecked and has to be a valid position in Program::routines.
Value callRoutine(const Program& p, State& st, Context& ctx, int index,
                  std::span<const Value> args) {
    return Runner(p, st, ctx).call(index, args);
}

} // namespace engine::script::detail
