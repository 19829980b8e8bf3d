#pragma once
// Compiled form of expressions: a pool of nodes with child indexes. Internal to expr and script.

#include "engine/expr/context.h"
#include "engine/expr/expression.h"
#include "engine/expr/value.h"

#include <deque>
#include <vector>

namespace engine::expr::detail {

enum class Op : quint8 {
    Const,      // value
    Field,      // ref -> fields
    SysVar,     // sub = SystemVariable
    Name,       // ref -> names (context lookup)
    Local,      // ref = slot in the current routine's frame (script)
    Global,     // ref = slot in the script's globals
    Aggregate,  // ref -> aggregates
    Builtin,    // sub = builtin id, args
    UserCall,   // ref -> functions, args (context callFunction)
    ScriptCall, // ref = routine index (script), args
    Cond,       // IIF(a, b, c): a ? b : c, lazy
    Unary,      // sub = UnOp, a
    Binary,     // sub = BinOp, a, b
    ArrayCtor,  // args
    Member,     // a.name
    Method,     // a.name(args)
    Index,      // a[args]
};

enum class UnOp : quint8 { Neg, Plus, Not };
enum class BinOp : quint8 {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    In,
};

struct Node {
    Op op = Op::Const;
    quint8 sub = 0;
    int pos = 0;
    int a = -1;
    int b = -1;
    int c = -1;
    int firstArg = 0;
    int argc = 0;
    int ref = -1;
    Value value;  // Const
    QString name; // Member / Method: member name; Builtin / ScriptCall: name for messages
};

struct Program {
    QString text;   // the source the positions refer to
    int offset = 0; // added to node positions in errors (memo parts)
    std::vector<Node> nodes;
    std::vector<int> args; // argument node lists
    int root = -1;
    std::deque<FieldRef> fields;
    std::deque<NameRef> names;
    std::deque<FunctionRef> functions;
    std::deque<AggregateCall> aggregates;
    std::deque<Expression> aggregateArguments;
    std::vector<const AggregateCall*> aggregateList;
    bool constant = true;
    bool singleField = false;

    int add(Node n) {
        nodes.push_back(std::move(n));
        return static_cast<int>(nodes.size()) - 1;
    }
};

} // namespace engine::expr::detail
