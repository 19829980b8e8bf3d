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
    explicit Compiler(Program& p);

    void compile();

    // For aggregate calls, which the expression parser of memos reads.
    bool resolveVariable(const QString& upper, expr::detail::Op& op, int& slot) override;
    bool resolveRoutine(const QString& upper, int& index) override;

private:
    using Token = expr::detail::Token;

    // tokens
    const Token& tok() const { return m_lx.current(); }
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
    int parseVarProc(Stmt s, const Token& t, VarProc proc);
    int parseResultAssign(Stmt s, const Token& t);
    int parseExprStatement(Stmt s);
    int hostProcedureCall(int nameNode);
    bool isAssignable(int node) const;
    int hiddenLocal(const QString& name, TypeInfo type = {});
    int m_nesting = 0; // statements being parsed inside each other

    // expressions
    int parseExpr();
    int parseSimple();
    int parseTerm();
    int parseFactor();
    int parsePrimary();
    int parseIdentifier();
    int parseCall(const Token& name);
    int parseDelegated(int start);
    int parseSetConstructor(bool setOperand);
    int parsePostfix(int node);
    int parseAngleReference();
    void parseArguments(std::vector<int>& args, QStringView close);
    int addArgs(expr::detail::Node n, const std::vector<int>& args);
    int addBinary(expr::detail::BinOp op, int left, int (Compiler::*next)());
    int constNode(const expr::Value& v, int pos);
    int fieldNode(const QString& dataset, const QString& field, int pos);
    int nameNode(const QString& name, int pos);
    int scriptCall(CallKind kind, int ref, const QString& name, int pos,
                   const std::vector<int>& args);
    int withName(const Token& name, int fallback, const std::vector<int>& args, bool call);
    const VarDecl* declOf(int node) const;
    int skipToClose(int openPos) const; // offset after the ')' matching the '(' at openPos
    int m_exprNesting = 0;
    bool m_setOperand = false; // the operand after "in" is being read
    QHash<int, int> m_depth;   // tree depth of operator nodes

    Program& m_p;
    expr::detail::Lexer m_lx;
    int m_routine = -1;                   // routine being compiled, -1: top level / main
    std::vector<std::vector<int>> m_with; // with scopes being compiled (slot lists)
    QHash<QString, TypeInfo> m_types;     // type section names, upper-cased
};

} // namespace engine::script::detail
