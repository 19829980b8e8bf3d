/*
 * Declares the compiler that turns script source into a Program of statements, routines and
 * expression nodes, all linked by index. Statement methods take a partly filled Stmt and return an
 * int; expressions are handed to an expr Parser that works on the same lexer and calls back
 * through the NameResolver overrides for whatever only scripts have. Those overrides add nodes to
 * the expression pool of the Program and depend on the state of the moment: the routine being
 * compiled and the open "with" scopes.
 */
#pragma once
// The compiler of scripts: statements (compiler.cpp), declarations (declarations.cpp),
// expressions (expressions.cpp). Internal to the script module.

#include "engine/expr/detail/lexer.h"
#include "engine/expr/detail/parser.h"
#include "engine/script/detail/program.h"

#include <initializer_list>

namespace engine::script::detail {

class Compiler : public expr::detail::NameResolver {
public:
    // Only a reference to `p` is kept, so the Program has to outlive the compiler.
    explicit Compiler(Program& p);

    void compile();

    // What the parser of expressions asks of scripts (expr/detail/parser.h).
    bool resolveVariable(const QString& upper, expr::detail::Op& op, int& slot) override;
    bool resolveRoutine(const QString& upper, int& index) override;
    bool scriptSyntax() const override { return true; }
    int isTest(int left, int pos) override;
    int setConstructor(const std::vector<int>& pairs, int pos) override;
    // Returns -1 for a name that scripts give no meaning of their own; the two call hooks below
    // and index() use -1 in the same way.
    int scriptName(const expr::detail::Token& name) override;
    int callBeforeBuiltins(const expr::detail::Token& name, const std::vector<int>& args) override;
    int callAfterBuiltins(const expr::detail::Token& name, const std::vector<int>& args) override;
    int withName(const expr::detail::Token& name, int fallback, const std::vector<int>& args,
                 bool call) override;
    // Stores the variable's declaration in `chain`; member() and index() read it to tell declared
    // arrays and exception variables apart, and member() clears it once the declaration no longer
    // describes the value.
    void beginChain(int node, Chain& chain) override;
    bool member(int& node, const expr::detail::Token& member, Chain& chain) override;
    int index(int node, const std::vector<int>& args, int pos, Chain& chain) override;

private:
    using Token = expr::detail::Token;

    // tokens
    const expr::detail::Token& tok() const { return m_lx.current(); }
    [[noreturn]] void fail(const QString& message, int pos) const;
    [[noreturn]] void unexpected(const QString& expected) const;
    void expectSymbol(QStringView s);
    void expectWord(QStringView upper, const QString& shown);
    QString identifier(const QString& what);
    bool atWord(QStringView upper) const { return tok().isWord(upper); }
    bool atSectionEnd() const;

    // declarations
    void scanRoutineNames();
    void parseUses();
    void parseTypeSection();
    void parseVarSection(std::vector<VarDecl>& into, QHash<QString, int>* index);
    void parseConstSection(std::vector<VarDecl>& into, QHash<QString, int>* index);
    TypeInfo parseType();
    expr::Value constantValue(int node) const;
    TypeInfo arrayType(std::vector<std::pair<qint64, qint64>> bounds, const TypeInfo& element,
                       int pos) const;
    void parseRoutine();
    void parseParameters(Routine& r);
    void declareSections(int routineIndex);
    std::vector<VarDecl>& frameLocals();

    // statements
    int parseBlock(); // begin ... end
    int parseStatement();
    void parseStatementList(std::vector<int>& out, std::initializer_list<QStringView> enders);
    int parseIf(Stmt s);
    int parseWhile(Stmt s);
    int parseRepeat(Stmt s);
    int parseFor(Stmt s);
    int parseCase(Stmt s);
    int parseTry(Stmt s);
    int parseWith(Stmt s);
    int parseRaise(Stmt s);
    int parseExit(Stmt s);
    int parseVarProc(Stmt s, const expr::detail::Token& t, VarProc proc);
    int parseResultAssign(Stmt s, const expr::detail::Token& t);
    int parseExprStatement(Stmt s);
    int hostProcedureCall(int nameNode);
    bool isAssignable(int node) const;
    int hiddenLocal(const QString& name, TypeInfo type = {});
    int m_nesting = 0; // statements being parsed inside each other

    // expressions (expressions.cpp): the parser of expressions with the hooks of scripts
    int parseExpr();
    void parseArguments(std::vector<int>& args, QStringView close);
    // Appends `args` to the shared pool as one run that the node finds by firstArg and argc, so
    // the argument nodes must exist before this call.
    int addArgs(expr::detail::Node n, const std::vector<int>& args);
    int constNode(const expr::Value& v, int pos);
    int scriptCall(CallKind kind, int ref, const QString& name, int pos,
                   const std::vector<int>& args);
    // Null unless the node is a plain global or local. The pointer leads into a vector of
    // declarations and is lost when that vector grows.
    const VarDecl* declOf(int node) const;

    Program& m_p;
    expr::detail::Lexer m_lx;
    // Also decides whose locals declOf() searches.
    int m_routine = -1;                   // routine being compiled, -1: top level / main
    // Outermost scope first; withName() walks it backwards to get the innermost object first.
    std::vector<std::vector<int>> m_with; // with scopes being compiled (slot lists)
    QHash<QString, TypeInfo> m_types;     // type section names, upper-cased
};

} // namespace engine::script::detail
