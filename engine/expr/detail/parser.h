#pragma once
// Expression parser producing nodes of a Program. Internal to expr and script.

#include "engine/expr/detail/ast.h"
#include "engine/expr/detail/lexer.h"

#include <QHash>

namespace engine::expr::detail {

// Lets the script resolve its own names while its expressions are parsed, and add what only
// scripts write. Without one (memo expressions) none of it applies; the defaults change nothing.
class NameResolver {
public:
    virtual ~NameResolver() = default;
    // A local, parameter or global variable of the script: op Local/Global and its slot.
    virtual bool resolveVariable(const QString& upperName, Op& op, int& slot) = 0;
    // A routine of the script: its index.
    virtual bool resolveRoutine(const QString& upperName, int& index) = 0;

    // The script's own syntax: "x is TClass", "x as TClass", @Routine, set constructors with
    // ranges ([1, 3..5]; a lone field in brackets outside "in" is the field), expressions in
    // angle brackets (<COUNT(MasterData1)>), and the words of statements reserved.
    virtual bool scriptSyntax() const { return false; }
    // "left is TClass" at pos: its node.
    virtual int isTest(int left, int pos);
    // A set constructor with ranges: (low, high) node pairs; its node.
    virtual int setConstructor(const std::vector<int>& pairs, int pos);
    // A name that is neither a variable nor a routine, before the system variables and
    // constants are tried: its node, or -1.
    virtual int scriptName(const Token& name);
    // A call before and after the built-in functions are tried: its node, or -1.
    virtual int callBeforeBuiltins(const Token& name, const std::vector<int>& args);
    virtual int callAfterBuiltins(const Token& name, const std::vector<int>& args);
    // A name (call: a call with args) inside "with": the members of the with objects first,
    // else `fallback`.
    virtual int withName(const Token& name, int fallback, const std::vector<int>& args, bool call);

    // Postfix chains (a.b[i].c): what is known of the value so far (the script: the variable's
    // declaration and the array dimension the next index selects).
    struct Chain {
        const void* declaration = nullptr;
        size_t dimension = 0;
    };
    virtual void beginChain(int node, Chain& chain);
    // node.member: true when handled (node is then the result).
    virtual bool member(int& node, const Token& member, Chain& chain);
    // node[args] at pos: its node, or -1 for the plain index.
    virtual int index(int node, const std::vector<int>& args, int pos, Chain& chain);
};

class Parser {
public:
    Parser(Lexer& lexer, Program& program, NameResolver* resolver = nullptr);

    // Parses one expression starting at the current token; returns its node.
    int parseExpression();
    // After the opening symbol: expressions separated by ',' up to `close`.
    void parseArguments(std::vector<int>& args, std::vector<std::pair<int, int>>* spans,
                        QStringView close);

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
    int parseBrackets(const Token& open, bool setOperand);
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
    bool m_setOperand = false; // the operand after "in" is being read
    bool m_script = false;     // m_resolver->scriptSyntax()
    QHash<int, int> m_depth;   // tree depth of operator nodes
};

// Compiles text[start, end) into a fresh program whose error positions are offset by `offset`.
std::shared_ptr<Program> compileProgram(const QString& text, int offset = 0);

} // namespace engine::expr::detail
