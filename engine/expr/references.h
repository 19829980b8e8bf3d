#pragma once
// What a compiled expression names without evaluating it: the fields of data sets
// (<ds."x">, ds."x", also inside aggregates) and the calls of functions that are neither
// built in nor the script's own (the host's functions, such as the catalogue's Zapis and
// Test), with those of their arguments that are constants. For checking a template against
// the data a host will give it.

#include "engine/expr/value.h"

#include <QString>

#include <optional>
#include <vector>

namespace engine::expr {

class Expression;
class MemoText;
namespace detail {
struct Program;
}

struct FieldUse {
    QString dataset; // as written
    QString field;
    int position = 0; // in the text the expression was compiled from
};

struct CallUse {
    QString name; // as written
    int position = 0;
    // One per argument: its value where it is a constant, nullopt where it is computed.
    std::vector<std::optional<Value>> arguments;
};

struct References {
    std::vector<FieldUse> fields;
    std::vector<CallUse> calls;
};

// Appends what the program names to out (for the script's compiled form as well).
void collectReferences(const detail::Program& program, References& out);
References referencesOf(const Expression& expression);
References referencesOf(const MemoText& text);

} // namespace engine::expr
