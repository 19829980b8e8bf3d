/*
 * Stores named variables and evaluates those whose value is text as expressions, compiling each on
 * first use. Entries live in m_entries in order of creation, and m_index maps the normalized name
 * to a position there. Positions therefore have to stay fixed: replacing reuses the slot and
 * removing only marks it. Setting a value discards the compiled form, so the next evaluation sees
 * the new text.
 */
#include "engine/expr/variables.h"

#include "engine/expr/error.h"

using namespace Qt::StringLiterals;

namespace engine::expr {

// Wraps plain text so that evaluating it gives the text back: it's becomes 'it''s'. Without the
// doubling, the inner quote would end the literal early.
QString textConstant(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', u"''"_s);
    return u"'"_s + quoted + u"'"_s;
}

namespace {
// Upper-cased, trimmed name for the index; a name that needs neither is not copied.
QString key(const QString& name) {
    // The empty case is tested first because front and back need at least one character.
    const bool trimmed = name.isEmpty() || (!name.front().isSpace() && !name.back().isSpace());
    if (trimmed && name.isUpper())
        return name;
    return name.trimmed().toUpper();
}
} // namespace

void Variables::set(const QString& name, const Value& value) {
    const QString k = key(name);
    const auto it = m_index.constFind(k);
    if (it != m_index.constEnd()) {
        Entry& e = m_entries[static_cast<size_t>(it.value())];
        e.value = value;
        // Without this reset, evaluate would go on running the expression compiled from the old
        // text.
        e.compiled = false;
        e.expression = Expression();
        return;
    }
    Entry e;
    e.name = name.trimmed();
    e.value = value;
    m_entries.push_back(std::move(e));
    m_index.insert(k, static_cast<int>(m_entries.size()) - 1);
}

bool Variables::contains(const QString& name) const {
    return indexOf(name) >= 0;
}

void Variables::remove(const QString& name) {
    const QString k = key(name);
    const auto it = m_index.find(k);
    if (it == m_index.end())
        return;
    // The entry stays as a placeholder, since erasing it would shift later entries away from the
    // positions in m_index. Setting the same name again appends a new entry at the end.
    m_entries[static_cast<size_t>(it.value())].removed = true;
    m_entries[static_cast<size_t>(it.value())].value = Value();
    m_index.erase(it);
}

void Variables::clear() {
    m_entries.clear();
    m_index.clear();
}

QStringList Variables::names() const {
    QStringList out;
    for (const Entry& e : m_entries)
        if (!e.removed)
            out.append(e.name);
    return out;
}

// An unknown name gives Null, just like a variable that holds Null; contains tells the two apart.
Value Variables::raw(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? Value() : m_entries[static_cast<size_t>(i)].value;
}

int Variables::indexOf(const QString& name) const {
    return m_index.value(key(name), -1);
}

Value Variables::evaluate(int index, Context& ctx) const {
    // at() checks the range, so a negative index, which the cast makes huge, throws instead of
    // reading outside the entries.
    const Entry& e = m_entries.at(static_cast<size_t>(index));
    if (!e.value.isString())
        return e.value;
    // Set while this variable's own expression is running, so meeting it here means a cycle. The
    // check stands outside the try, leaving the flag to the evaluation that set it.
    if (e.busy)
        throw Error(u"Variable '%1' refers to itself"_s.arg(e.name));
    try {
        // If compiling throws, compiled stays false and the next call tries again and reports the
        // same problem.
        if (!e.compiled) {
            e.expression = Expression::compile(e.value.stringValue());
            e.compiled = true;
        }
        e.busy = true;
        Value v = e.expression.evaluate(ctx);
        e.busy = false;
        return v;
    } catch (Error& err) {
        e.busy = false;
        // Only the innermost variable is recorded: when a refers to b and b fails, the Error
        // already names b as it passes through a.
        if (err.where().isEmpty())
            err.setWhere(u"variable %1"_s.arg(e.name));
        throw;
    }
}

bool Variables::evaluate(const QString& name, Context& ctx, Value& out) const {
    const int i = indexOf(name);
    if (i < 0)
        return false;
    out = evaluate(i, ctx);
    return true;
}

bool Variables::evaluate(const NameRef& name, Context& ctx, Value& out) const {
    // Skips the normalization done for plain names, so name.upper must already have the
    // upper-cased, trimmed form of the index keys.
    const int i = m_index.value(name.upper, -1);
    if (i < 0)
        return false;
    out = evaluate(i, ctx);
    return true;
}

} // namespace engine::expr
