#pragma once
// Expression parser producing nodes of a Program. Internal to expr and script.

#include "engine/expr/detail/ast.h"
#include "engine/expr/detail/lexer.h"

#include <QHash>

namespace engine::expr::detail {

// Lets the script resolve its own names while its expressions are parsed.
class NameResolver {
public:
    virtual ~NameResolver() = default;
    // A local, parameter or global variable of the script: op Local/Global and its slot.
    virtual bool resolveVariable(const QString& upperName, Op& op, int& slot) = 0;
    // A routine of the script: its index.
    virtual bool resolveRoutine(const QString& upperName, int& index) = 0;
};

class Parser {
public:
    Parser(Lexer& lexer, Program& program, NameResolver* resolver = nullptr);

    // Parses one expression starting at the current token; returns its node.
    int parseExpression();

private:
    int addBinary(BinOp op, int left, int (Parser::*next)());
    int parseSimple();
    int parseTerm();
    int parseFactor();
    int parsePrimary();
    int parsePostfix(int node, bool plainName, const Token& nameToken);
    int parseIdentifier();
    int parseAngleReference();
    int parseCall(const Token& name);
    int parseAggregate(const Token& name);
    void parseArguments(std::vector<int>& args, std::vector<std::pair<int, int>>* spans,
                        QStringView close);
    int addArgs(Node n, const std::vector<int>& args);
    int fieldNode(const QString& dataset, const QString& field, int pos);
    int nameNode(const QString& name, int pos);
    [[noreturn]] void fail(const QString& message, int pos) const;
    void expect(QStringView symbol);

    // Nesting: parentheses, calls and signs recurse, operator chains grow the tree; both are
    // bounded so that neither parsing nor evaluating runs out of stack.
    struct Nest;
    int depthOf(int node) const { return m_depth.value(node, 1); }

    Lexer& m_lx;
    Program& m_p;
    NameResolver* m_resolver;
    int m_nesting = 0;
    QHash<int, int> m_depth; // tree depth of operator nodes
};

// Compiles text[start, end) into a fresh program whose error positions are offset by `offset`.
std::shared_ptr<Program> compileProgram(const QString& text, int offset = 0);

} // namespace engine::expr::detail
