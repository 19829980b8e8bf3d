/*
 * Binds a compiled program to the mutable state of one script instance and lets a host run it,
 * call its routines and reach its globals by name. Names are upper-cased before they are looked up
 * in the program's indexes, so lookups ignore case. Running the main block resets the globals,
 * while a direct routine call sets them up only if that has not happened yet. ScriptScope puts a
 * script in front of a host context: script globals and routines are tried first, and everything
 * else goes to the host.
 */
#include "engine/script/script.h"

#include "engine/expr/error.h"
#include "engine/script/detail/program.h"
#include "engine/script/detail/runner.h"

using namespace Qt::StringLiterals;

namespace engine::script {

using expr::Context;
using expr::Error;
using expr::Value;

namespace detail {
namespace {
// Upper-cased name for the indexes; a name that is already upper-case is not copied.
QString upperKey(const QString& name) {
    // isUpper() compares with the upper-case folding, so names with digits or underscores such as
    // "ROW_1" also pass and skip toUpper().
    return name.isUpper() ? name : name.toUpper();
}
} // namespace
} // namespace detail

Script::Script() : m_state(std::make_shared<detail::State>()) {}

// The state gets its own copy. Copying only the shared pointer would make both scripts assign to
// the same globals and count steps together.
Script::Script(const Script& other)
    : m_program(other.m_program), m_state(std::make_shared<detail::State>(*other.m_state)) {}

Script& Script::operator=(const Script& other) {
    if (this != &other) {
        m_program = other.m_program;
        m_state = std::make_shared<detail::State>(*other.m_state);
    }
    return *this;
}

// Moving hands over the state pointer, which leaves the source without state: assign to it before
// using it again.
Script::Script(Script&&) noexcept = default;
Script& Script::operator=(Script&&) noexcept = default;
Script::~Script() = default;

Script Script::compile(const QString& source) {
    Script s;
    s.m_program = detail::compileScript(source);
    return s;
}

// Any routine or global makes a script non-empty, even if the main block does nothing. Only direct
// children of the main block are checked, so a child of another kind counts as content whatever it
// contains.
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

// -1 means no such routine, which keeps it apart from 0, a routine without parameters.
int Script::parameterCount(const QString& name) const {
    if (!m_program)
        return -1;
    const int i = m_program->routineIndex.value(detail::upperKey(name), -1);
    return i < 0 ? -1 : m_program->routines[static_cast<size_t>(i)].paramCount;
}

expr::References Script::references() const {
    expr::References out;
    if (m_program)
        expr::collectReferences(m_program->exprs, out);
    return out;
}

// Stays 0 when nothing has been compiled.
int Script::lineOf(int position) const {
    int line = 0, column = 0;
    if (m_program)
        m_program->lineOf(position, line, column);
    return line;
}

QStringList Script::routines() const {
    QStringList out;
    if (m_program)
        for (const detail::Routine& r : m_program->routines)
            if (r.parent < 0)
                out.append(r.name);
    return out;
}

void Script::runMain(Context& ctx) {
    if (!m_program)
        return;
    m_state->depth = 0;
    m_state->steps = 0;
    m_state->stopped = false;
    detail::initGlobals(*m_program, *m_state, ctx);
    detail::runMain(*m_program, *m_state, ctx);
}

Value Script::call(const QString& name, std::span<const Value> args, Context& ctx) {
    const int i = m_program ? m_program->routineIndex.value(detail::upperKey(name), -1) : -1;
    if (i < 0)
        throw Error(u"The script has no routine '%1'"_s.arg(name), -1, -1, name);
    if (!m_state->initialised)
        detail::initGlobals(*m_program, *m_state, ctx);
    // Depth 0 marks an outermost call. A call that re-enters while a routine is running, as
    // through ScriptScope::callFunction, keeps the current step count, so recursion by that path
    // cannot renew its budget.
    const int depth = m_state->depth;
    if (depth == 0) {
        m_state->steps = 0;
        m_state->stopped = false;
    }
    try {
        return detail::callRoutine(*m_program, *m_state, ctx, i, args);
    } catch (...) {
        // An error can leave from several levels down. With a depth left at 3, say, the next outer
        // call would look nested and inherit the old steps and stop flag.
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
    // Before the globals are set up the state's vector is empty, so the declared initial value is
    // given instead.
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
    // Fills in all globals first, so that setting index 1 of three leaves 0 and 2 at their initial
    // values.
    if (m_state->globals.size() != m_program->globals.size()) {
        m_state->globals.assign(m_program->globals.size(), Value());
        for (size_t k = 0; k < m_program->globals.size(); ++k)
            m_state->globals[k] = m_program->globals[k].initial;
    }
    m_state->globals[static_cast<size_t>(i)] = value;
    return true;
}

// The step budget is ten times this value: a limit of 1000 allows 10000 loop turns and routine
// calls together.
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
// A script global hides a host name that is spelled the same.
bool ScriptScope::lookup(const expr::NameRef& name, Value& out) {
    if (m_script.global(name.upper, out))
        return true;
    return m_host.lookup(name, out);
}
bool ScriptScope::callFunction(const expr::FunctionRef& fn, std::span<const Value> args,
                               Value& out) {
    if (m_script.hasRoutine(fn.upper)) {
        // Passes this scope rather than the host, so names inside the routine also resolve to the
        // script first.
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
