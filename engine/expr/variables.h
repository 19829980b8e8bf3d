#pragma once
// Report variables: values set by the template and the host, by name (case-insensitive).

#include "engine/expr/context.h"
#include "engine/expr/expression.h"
#include "engine/expr/value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace engine::expr {

// A text as a text constant of expressions, the form hosts set variables in: in apostrophes,
// an apostrophe inside doubled ("Jan's" -> "'Jan''s'").
QString textConstant(const QString& text);

// A variable whose value is a String holds an expression text, as templates and hosts write
// them: the host sets titul to "'Tržby (12)'" (with the apostrophes) and [titul] prints
// Tržby (12). The text is compiled once, when first evaluated after set(). Other values
// (numbers, dates, set by a script through Set) are the value itself. An empty text is Null.
class Variables {
public:
    // Creates or replaces the variable.
    void set(const QString& name, const Value& value);
    bool contains(const QString& name) const;
    void remove(const QString& name);
    void clear();
    QStringList names() const; // in the order of creation

    // The value as set (the expression text for strings); Null when absent.
    Value raw(const QString& name) const;
    // Index of the variable for evaluate(int, ...), -1 when absent. Stable until remove/clear.
    int indexOf(const QString& name) const;

    // Evaluates the variable in ctx. Throws Error naming the variable when its expression is
    // wrong or refers to itself.
    Value evaluate(int index, Context& ctx) const;
    // False when there is no such variable.
    bool evaluate(const QString& name, Context& ctx, Value& out) const;
    // The same for a name of a compiled expression (Context::lookup): uses its upper-cased
    // form, so no text is copied per lookup.
    bool evaluate(const NameRef& name, Context& ctx, Value& out) const;

private:
    struct Entry {
        QString name;
        Value value;
        bool removed = false;
        mutable bool compiled = false;
        mutable bool busy = false;
        mutable Expression expression;
    };
    std::vector<Entry> m_entries;
    QHash<QString, int> m_index; // upper-cased name -> entry
};

} // namespace engine::expr
