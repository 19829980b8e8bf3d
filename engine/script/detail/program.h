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
    Try,    // children[0] body, children[1] handler; flag: finally
    Exit,
    Break,
    Continue,
    VarProc, // sub: which; args (nodes)
};

enum class VarProc : quint8 { Inc, Dec, DecodeDate, DecodeTime, Delete, Insert };

struct CaseBranch {
    std::vector<int> values; // expression nodes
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
    std::vector<CaseBranch> branches;
    int elseStmt = -1;
};

struct VarDecl {
    QString name;
    expr::Value initial; // from the type, or the constant value
    int initExpr = -1;   // "= value" initialiser (globals), evaluated at runMain
};

struct Routine {
    QString name;
    QString upper;
    bool isFunction = false;
    bool defined = false;
    int pos = 0;
    int paramCount = 0;
    std::vector<bool> varParams; // per parameter
    std::vector<VarDecl> locals; // parameters first, then Result (functions), then locals
    int resultSlot = -1;
    int body = -1;
};

struct Program {
    expr::detail::Program exprs; // every expression of the script; text = the source
    std::vector<Stmt> stmts;
    std::vector<Routine> routines;
    QHash<QString, int> routineIndex; // upper-cased name
    std::vector<VarDecl> globals;
    QHash<QString, int> globalIndex;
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
