#pragma once
// Compiled form of a script. Internal to the script module.

#include "engine/expr/detail/ast.h"

#include <QHash>
#include <QString>
#include <vector>

namespace engine::script::detail {

enum class StmtKind : quint8 {
    Empty,
    Block,  // children
    Assign, // target node, value node
    Call,   // expr node
    If,     // expr, children[0] then, children[1] else (-1 if none)
    While,  // expr, children[0]
    Repeat, // children (body), expr (until)
    For,    // target (variable node), expr (from), expr2 (to), flag downto, children[0]
    Case,   // expr; branches
    Try,    // children[0] body, children[1] handler; flag: finally; handlers: on ... do
    Exit,   // expr: the function's result (exit(value)), or -1
    Break,
    Continue,
    VarProc, // sub: which; args (nodes)
    With,    // args: object nodes; slots: their hidden locals; children[0]
    Raise,   // expr: the message, or -1 to raise the handled error again
};

enum class VarProc : quint8 {
    Inc,
    Dec,
    DecodeDate,
    DecodeTime,
    Delete,
    Insert,
    SetLength,
    Include,
    Exclude
};

// What a ScriptCall node of the expression pool calls (Node::sub).
enum class CallKind : quint8 {
    Routine,      // ref: routine index
    Rtl,          // ref: index of a library function of the script (rtl.h)
    WithName,     // a name inside "with": members of the with objects, else the node in `a`
    WithNameStmt, // the same as a statement: a method of the object is called
    SetCtor,      // [a..b, c]: args in pairs (low, high); a single value is its own pair
    ExceptionMessage,
    Element, // a[i] of an array declared with a low bound: a array, b index, ref low bound
};

struct CaseBranch {
    std::vector<int> values; // expression nodes
    std::vector<int> highs;  // upper ends of ranges (a..b), -1 for a single value
    int stmt = -1;
};

// on E: Exception do ... of an except block.
struct ExceptionHandler {
    int slot = -1; // local slot of the exception variable (its message), -1 without one
    int stmt = -1;
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    quint8 sub = 0;
    bool flag = false;
    int pos = 0;
    int expr = -1;
    int expr2 = -1;
    int target = -1;
    std::vector<int> children;
    std::vector<int> args;
    std::vector<int> withSlots;
    std::vector<CaseBranch> branches;
    std::vector<ExceptionHandler> handlers;
    int elseStmt = -1;
};

enum class TypeKind : quint8 { Plain, StaticArray, DynamicArray, Set, Exception };

// What a declaration says of a variable beyond its initial value.
struct TypeInfo {
    TypeKind kind = TypeKind::Plain;
    std::vector<qint64> lows; // static arrays: the low bound of each dimension
    expr::Value initial;
    expr::Value element; // arrays: the initial value of a new element (SetLength)
};

struct VarDecl {
    QString name;
    expr::Value initial; // from the type, or the constant value
    int initExpr = -1;   // "= value" initialiser, evaluated when the frame starts
    TypeInfo type;
};

struct Routine {
    QString name;
    QString upper;
    bool isFunction = false;
    bool defined = false;
    bool declared = false; // header read (forward or definition)
    int pos = 0;
    int parent = -1; // enclosing routine of a nested routine
    int base = 0;    // locals taken over from the parent (its frame's first slots)
    int paramCount = 0;
    int minParams = 0;           // parameters without a default value
    std::vector<bool> varParams; // per parameter
    std::vector<int> defaults;   // per parameter: default value node or -1
    std::vector<VarDecl> locals; // parent's, parameters, Result (functions), locals
    QHash<QString, int> nested;  // routines declared inside, by upper-cased name
    int resultSlot = -1;
    int body = -1;
};

struct Program {
    expr::detail::Program exprs; // every expression of the script; text = the source
    std::vector<Stmt> stmts;
    std::vector<Routine> routines;
    QHash<QString, int> routineIndex; // top-level routines by upper-cased name
    std::vector<VarDecl> globals;
    QHash<QString, int> globalIndex;
    std::vector<VarDecl> mainLocals;          // hidden locals of the main block (with, on E)
    std::vector<std::vector<int>> withChains; // slots of with objects, innermost first
    int main = -1;
    std::vector<int> lineStarts; // offsets where lines start

    int addStmt(Stmt s) {
        stmts.push_back(std::move(s));
        return static_cast<int>(stmts.size()) - 1;
    }
    // 1-based line and 0-based column of a source offset.
    void lineOf(int pos, int& line, int& column) const;
};

// Throws expr::Error with line and column.
std::shared_ptr<Program> compileScript(const QString& source);

} // namespace engine::script::detail
