#include "engine/script/script.h"

#include "engine/expr/detail/evaluator.h"
#include "engine/expr/format.h"
#include "engine/script/detail/program.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::script {

using expr::Context;
using expr::Error;
using expr::Value;
using expr::ValueType;
using expr::detail::Evaluator;
using expr::detail::Frame;
using expr::detail::Node;
using expr::detail::Op;
using expr::detail::ScriptHooks;

namespace detail {

namespace {
// Upper-cased name for the indexes; a name that is already upper-case is not copied.
QString upperKey(const QString& name) {
    return name.isUpper() ? name : name.toUpper();
}
} // namespace

struct State {
    std::vector<Value> globals;
    bool initialised = false;
    qint64 iterationLimit = 1000000;
    int depth = 0;
    // Steps (loop turns and routine calls) of the current outermost call, bounded so that
    // nested loops and recursion end too; once stopped, no except block takes the error.
    qint64 steps = 0;
    bool stopped = false;
    qint64 stepLimit() const { return iterationLimit * 10; }
};

namespace {

constexpr int kMaxDepth = 200;

enum class Flow { Normal, Break, Continue, Exit };

class Runner : public ScriptHooks {
public:
    Runner(const Program& p, State& st, Context& ctx) : m_p(p), m_st(st), m_ctx(ctx) {}

    void initGlobals() {
        m_st.globals.assign(m_p.globals.size(), Value());
        for (size_t k = 0; k < m_p.globals.size(); ++k)
            m_st.globals[k] = m_p.globals[k].initial;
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
    }

    void runMain() {
        if (m_p.main < 0)
            return;
        std::vector<Value> none;
        run(m_p.main, none, u"main block"_s);
    }

    Value call(int index, std::span<const Value> args) {
        const Routine& r = m_p.routines[static_cast<size_t>(index)];
        if (static_cast<int>(args.size()) != r.paramCount)
            throw Error(
                u"%1 needs %2 arguments, not %3"_s.arg(r.name).arg(r.paramCount).arg(args.size()),
                -1, -1, r.name);
        std::vector<Value> locals = initialLocals(r);
        for (size_t k = 0; k < args.size(); ++k)
            locals[k] = args[k];
        run(r.body, locals, r.name);
        return r.resultSlot >= 0 ? locals[static_cast<size_t>(r.resultSlot)] : Value();
    }

    Value callRoutine(const Node& call, Evaluator& caller) override {
        const Routine& r = m_p.routines[static_cast<size_t>(call.ref)];
        if (call.argc != r.paramCount)
            throw Error(
                u"%1 needs %2 arguments, not %3"_s.arg(r.name).arg(r.paramCount).arg(call.argc));
        std::vector<Value> locals = initialLocals(r);
        for (int k = 0; k < call.argc; ++k)
            locals[static_cast<size_t>(k)] =
                caller.eval(m_p.exprs.args[static_cast<size_t>(call.firstArg + k)]);
        run(r.body, locals, r.name);
        // var parameters: the values go back to the caller's variables
        for (int k = 0; k < call.argc; ++k) {
            if (!r.varParams[static_cast<size_t>(k)])
                continue;
            if (Value* slot = caller.slot(m_p.exprs.args[static_cast<size_t>(call.firstArg + k)]))
                *slot = locals[static_cast<size_t>(k)];
        }
        return r.resultSlot >= 0 ? locals[static_cast<size_t>(r.resultSlot)] : Value();
    }

private:
    std::vector<Value> initialLocals(const Routine& r) const {
        std::vector<Value> locals(r.locals.size());
        for (size_t k = 0; k < r.locals.size(); ++k)
            locals[k] = r.locals[k].initial;
        return locals;
    }

    void locate(Error& e, const QString& where) const {
        if (e.line() >= 0)
            return; // an inner routine has already named itself
        int line = 0, column = 0;
        m_p.lineOf(std::max(e.position(), 0), line, column);
        e.setLine(line);
        e.setPosition(e.position() >= 0 ? column : -1);
        e.setWhere(where);
    }

    void run(int body, std::vector<Value>& locals, const QString& where) {
        if (m_st.depth >= kMaxDepth)
            throw Error(u"Routine calls nested deeper than %1 levels"_s.arg(kMaxDepth));
        countStep(-1);
        ++m_st.depth;
        Frame f{locals.data(), m_st.globals.data(), this};
        Evaluator ev(m_p.exprs, m_ctx, &f);
        try {
            exec(body, ev);
        } catch (Error& e) {
            --m_st.depth;
            locate(e, where);
            throw;
        }
        --m_st.depth;
    }

    void countIteration(qint64& count, const Stmt& s) const {
        if (++count > m_st.iterationLimit) {
            m_st.stopped = true;
            throw Error(u"Loop stopped after %1 iterations"_s.arg(m_st.iterationLimit), s.pos);
        }
        countStep(s.pos);
    }

    void countStep(int pos) const {
        if (++m_st.steps > m_st.stepLimit()) {
            m_st.stopped = true;
            throw Error(u"Script stopped after %1 steps"_s.arg(m_st.stepLimit()), pos);
        }
    }

    Flow exec(int index, Evaluator& ev) {
        if (index < 0)
            return Flow::Normal;
        const Stmt& s = m_p.stmts[static_cast<size_t>(index)];
        try {
            return execStmt(s, ev);
        } catch (Error& e) {
            if (e.position() < 0 && e.line() < 0)
                e.setPosition(s.pos);
            throw;
        }
    }

    Flow execStmt(const Stmt& s, Evaluator& ev) {
        switch (s.kind) {
        case StmtKind::Empty:
            return Flow::Normal;
        case StmtKind::Block:
            for (int c : s.children) {
                const Flow f = exec(c, ev);
                if (f != Flow::Normal)
                    return f;
            }
            return Flow::Normal;
        case StmtKind::Assign:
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
                if (!m_ctx.callMethod(obj, n.name, {}, out))
                    m_ctx.getMember(obj, n.name);
                return Flow::Normal;
            }
            ev.eval(s.expr);
            return Flow::Normal;
        }
        case StmtKind::If:
            return exec(ev.eval(s.expr).toBool() ? s.children[0] : s.children[1], ev);
        case StmtKind::While: {
            qint64 count = 0;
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
                Flow f = Flow::Normal;
                for (int c : s.children) {
                    f = exec(c, ev);
                    if (f != Flow::Normal)
                        break;
                }
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
                if (ev.eval(s.expr).toBool())
                    break;
            }
            return Flow::Normal;
        }
        case StmtKind::For: {
            const qint64 from = ev.eval(s.expr).toInt();
            const qint64 to = ev.eval(s.expr2).toInt();
            Value* var = ev.slot(s.target);
            qint64 count = 0;
            for (qint64 i = from; s.flag ? i >= to : i <= to; s.flag ? --i : ++i) {
                countIteration(count, s);
                *var = Value(i);
                const Flow f = exec(s.children[0], ev);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
            return Flow::Normal;
        }
        case StmtKind::Case: {
            const Value v = ev.eval(s.expr);
            for (const CaseBranch& b : s.branches)
                for (int valueNode : b.values)
                    if (expr::detail::valuesEqual(v, ev.eval(valueNode)))
                        return exec(b.stmt, ev);
            return exec(s.elseStmt, ev);
        }
        case StmtKind::Try: {
            if (s.flag) {
                Flow f = Flow::Normal;
                try {
                    f = exec(s.children[0], ev);
                } catch (const Error&) {
                    if (!m_st.stopped)
                        exec(s.children[1], ev);
                    throw;
                }
                const Flow g = exec(s.children[1], ev);
                return g != Flow::Normal ? g : f;
            }
            const int depth = m_st.depth;
            try {
                return exec(s.children[0], ev);
            } catch (const Error&) {
                if (m_st.stopped)
                    throw; // a script that ran too long ends, whatever it catches
                m_st.depth = depth;
                return exec(s.children[1], ev);
            }
        }
        case StmtKind::Exit:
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

    void assign(int target, const Value& value, Evaluator& ev) {
        const Node& n = m_p.exprs.nodes[static_cast<size_t>(target)];
        switch (n.op) {
        case Op::Local:
        case Op::Global:
            *ev.slot(target) = value;
            return;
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
        case Op::Index: {
            std::vector<Value> index;
            for (int k = 0; k < n.argc; ++k)
                index.push_back(ev.eval(m_p.exprs.args[static_cast<size_t>(n.firstArg + k)]));
            if (Value* slot = ev.slot(n.a); slot && slot->isString()) {
                QString s = slot->stringValue();
                const qint64 i = index[0].toInt();
                if (i < 1 || i > s.size())
                    throw Error(u"Index %1 out of range"_s.arg(i), n.pos);
                const QString c = value.toString(m_ctx.formatSettings());
                if (c.size() != 1)
                    throw Error(u"A character is expected"_s, n.pos);
                s[i - 1] = c[0];
                *slot = Value(s);
                return;
            }
            const Value obj = ev.eval(n.a);
            if (obj.type() != ValueType::Object)
                throw Error(u"Cannot assign to an element of %1"_s.arg(obj.debugString()), n.pos);
            m_ctx.setIndexed(obj, index, value);
            return;
        }
        default:
            throw Error(u"Cannot assign to this"_s, n.pos);
        }
    }

    void varProc(const Stmt& s, Evaluator& ev) {
        auto arg = [&](size_t k) { return ev.eval(s.args[k]); };
        auto out = [&](size_t k) { return ev.slot(s.args[k]); };
        switch (static_cast<VarProc>(s.sub)) {
        case VarProc::Inc:
        case VarProc::Dec: {
            Value* v = out(0);
            const qint64 step = s.args.size() > 1 ? arg(1).toInt() : 1;
            const qint64 sign = static_cast<VarProc>(s.sub) == VarProc::Inc ? 1 : -1;
            *v = Value(v->toInt() + sign * step);
            return;
        }
        case VarProc::DecodeDate: {
            const QDate d = expr::fromDays(arg(0).toDateTime()).date();
            *out(1) = Value(d.year());
            *out(2) = Value(d.month());
            *out(3) = Value(d.day());
            return;
        }
        case VarProc::DecodeTime: {
            const QTime t = expr::fromDays(arg(0).toDateTime()).time();
            *out(1) = Value(t.hour());
            *out(2) = Value(t.minute());
            *out(3) = Value(t.second());
            *out(4) = Value(t.msec());
            return;
        }
        case VarProc::Delete: {
            Value* v = out(0);
            QString str = v->toString(m_ctx.formatSettings());
            const qint64 from = arg(1).toInt(), count = arg(2).toInt();
            if (from >= 1 && from <= str.size() && count > 0)
                str.remove(from - 1, count);
            *v = Value(str);
            return;
        }
        case VarProc::Insert: {
            Value* v = out(1);
            QString str = v->toString(m_ctx.formatSettings());
            const QString sub = arg(0).toString(m_ctx.formatSettings());
            qint64 at = arg(2).toInt();
            at = std::clamp<qint64>(at, 1, str.size() + 1);
            str.insert(at - 1, sub);
            *v = Value(str);
            return;
        }
        }
    }

    const Program& m_p;
    State& m_st;
    Context& m_ctx;
};

} // namespace
} // namespace detail

Script::Script() : m_state(std::make_shared<detail::State>()) {}

Script::Script(const Script& other)
    : m_program(other.m_program), m_state(std::make_shared<detail::State>(*other.m_state)) {}

Script& Script::operator=(const Script& other) {
    if (this != &other) {
        m_program = other.m_program;
        m_state = std::make_shared<detail::State>(*other.m_state);
    }
    return *this;
}

Script::Script(Script&&) noexcept = default;
Script& Script::operator=(Script&&) noexcept = default;
Script::~Script() = default;

Script Script::compile(const QString& source) {
    Script s;
    s.m_program = detail::compileScript(source);
    return s;
}

bool Script::isEmpty() const {
    if (!m_program)
        return true;
    if (!m_program->routines.empty() || !m_program->globals.empty())
        return false;
    if (m_program->main < 0)
        return true;
    for (int c : m_program->stmts[static_cast<size_t>(m_program->main)].children)
        if (m_program->stmts[static_cast<size_t>(c)].kind != detail::StmtKind::Empty)
            return false;
    return true;
}

bool Script::hasRoutine(const QString& name) const {
    return m_program && m_program->routineIndex.contains(detail::upperKey(name));
}

bool Script::isFunction(const QString& name) const {
    if (!m_program)
        return false;
    const int i = m_program->routineIndex.value(detail::upperKey(name), -1);
    return i >= 0 && m_program->routines[static_cast<size_t>(i)].isFunction;
}

int Script::parameterCount(const QString& name) const {
    if (!m_program)
        return -1;
    const int i = m_program->routineIndex.value(detail::upperKey(name), -1);
    return i < 0 ? -1 : m_program->routines[static_cast<size_t>(i)].paramCount;
}

QStringList Script::routines() const {
    QStringList out;
    if (m_program)
        for (const detail::Routine& r : m_program->routines)
            out.append(r.name);
    return out;
}

void Script::runMain(Context& ctx) {
    if (!m_program)
        return;
    m_state->depth = 0;
    m_state->steps = 0;
    m_state->stopped = false;
    detail::Runner runner(*m_program, *m_state, ctx);
    runner.initGlobals();
    runner.runMain();
}

Value Script::call(const QString& name, std::span<const Value> args, Context& ctx) {
    const int i = m_program ? m_program->routineIndex.value(detail::upperKey(name), -1) : -1;
    if (i < 0)
        throw Error(u"The script has no routine '%1'"_s.arg(name), -1, -1, name);
    detail::Runner runner(*m_program, *m_state, ctx);
    if (!m_state->initialised)
        runner.initGlobals();
    const int depth = m_state->depth;
    if (depth == 0) {
        m_state->steps = 0;
        m_state->stopped = false;
    }
    try {
        return runner.call(i, args);
    } catch (...) {
        m_state->depth = depth;
        throw;
    }
}

bool Script::global(const QString& name, Value& out) const {
    if (!m_program)
        return false;
    const int i = m_program->globalIndex.value(detail::upperKey(name), -1);
    if (i < 0)
        return false;
    out = static_cast<size_t>(i) < m_state->globals.size()
              ? m_state->globals[static_cast<size_t>(i)]
              : m_program->globals[static_cast<size_t>(i)].initial;
    return true;
}

bool Script::setGlobal(const QString& name, const Value& value) {
    if (!m_program)
        return false;
    const int i = m_program->globalIndex.value(detail::upperKey(name), -1);
    if (i < 0)
        return false;
    if (m_state->globals.size() != m_program->globals.size()) {
        m_state->globals.assign(m_program->globals.size(), Value());
        for (size_t k = 0; k < m_program->globals.size(); ++k)
            m_state->globals[k] = m_program->globals[k].initial;
    }
    m_state->globals[static_cast<size_t>(i)] = value;
    return true;
}

void Script::setIterationLimit(qint64 limit) {
    m_state->iterationLimit = limit;
}

qint64 Script::iterationLimit() const {
    return m_state->iterationLimit;
}

ScriptScope::ScriptScope(Script& script, Context& host) : m_script(script), m_host(host) {}

Value ScriptScope::field(const expr::FieldRef& ref) {
    return m_host.field(ref);
}
Value ScriptScope::systemVariable(expr::SystemVariable v) {
    return m_host.systemVariable(v);
}
Value ScriptScope::aggregate(const expr::AggregateCall& call) {
    return m_host.aggregate(call);
}
bool ScriptScope::lookup(const expr::NameRef& name, Value& out) {
    if (m_script.global(name.upper, out))
        return true;
    return m_host.lookup(name, out);
}
bool ScriptScope::callFunction(const expr::FunctionRef& fn, std::span<const Value> args,
                               Value& out) {
    if (m_script.hasRoutine(fn.upper)) {
        out = m_script.call(fn.upper, args, *this);
        return true;
    }
    return m_host.callFunction(fn, args, out);
}
void ScriptScope::setVariable(const QString& name, const Value& value) {
    m_host.setVariable(name, value);
}
Value ScriptScope::getMember(const Value& object, const QString& name) {
    return m_host.getMember(object, name);
}
void ScriptScope::setMember(const Value& object, const QString& name, const Value& value) {
    m_host.setMember(object, name, value);
}
bool ScriptScope::callMethod(const Value& object, const QString& name, std::span<const Value> args,
                             Value& out) {
    return m_host.callMethod(object, name, args, out);
}
Value ScriptScope::getIndexed(const Value& object, std::span<const Value> index) {
    return m_host.getIndexed(object, index);
}
void ScriptScope::setIndexed(const Value& object, std::span<const Value> index,
                             const Value& value) {
    m_host.setIndexed(object, index, value);
}
const expr::FormatSettings& ScriptScope::formatSettings() const {
    return m_host.formatSettings();
}
QDateTime ScriptScope::now() const {
    return m_host.now();
}

} // namespace engine::script
