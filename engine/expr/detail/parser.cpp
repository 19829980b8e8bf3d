/*
 * Turns the text of an expression into a Program: nodes that refer to each other by index, with
 * side lists for arguments, fields, names, functions and aggregates. The parser descends from
 * comparisons through sums and products to signs and single values, adding operands before the
 * node that uses them. Parser and lexer share one current token, and a parsing step leaves the
 * token after its construct current. A NameResolver, when given, can claim names, calls, members
 * and indexes; a negative or false answer sends the parser on to its own rules. Errors carry
 * positions in the parsed text, which compileProgram shifts by the text's offset.
 */
#include "engine/expr/detail/parser.h"

#include "engine/expr/detail/builtins.h"
#include "engine/expr/error.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace engine::expr::detail {

namespace {

// The name must already be upper-cased. When the answer is false, kind is left unset, so callers
// may read it only after true.
bool isAggregateName(const QString& upper, AggregateKind& kind) {
    if (upper == u"SUM"_s)
        kind = AggregateKind::Sum;
    else if (upper == u"AVG"_s)
        kind = AggregateKind::Avg;
    else if (upper == u"MIN"_s)
        kind = AggregateKind::Min;
    else if (upper == u"MAX"_s)
        kind = AggregateKind::Max;
    else if (upper == u"COUNT"_s)
        kind = AggregateKind::Count;
    else
        return false;
    return true;
}

// Words of statements that only scripts reserve.
bool isScriptWord(const QString& u) {
    // Checked only when m_script is on, so a memo expression can still use a name such as Type.
    static const char16_t* const words[] = {u"TYPE", u"WITH", u"RAISE", u"IS", u"AS", u"ARRAY"};
    for (const char16_t* w : words)
        if (u == QStringView(w))
            return true;
    return false;
}

// Words that end an operand; met where a value is expected they are an error.
bool isReservedWord(const QString& u) {
    // The operator loops consume AND, DIV, IN and the like after an operand, so these words get
    // here only where a value should start. NOT is missing from the list because parseFactor takes
    // it before a primary is parsed.
    static const char16_t* const words[] = {
        u"AND",      u"OR",    u"XOR", u"DIV",    u"MOD",    u"SHL",    u"SHR",   u"IN",
        u"THEN",     u"ELSE",  u"DO",  u"OF",     u"TO",     u"DOWNTO", u"BEGIN", u"END",
        u"IF",       u"WHILE", u"FOR", u"REPEAT", u"UNTIL",  u"VAR",    u"CONST", u"PROCEDURE",
        u"FUNCTION", u"CASE",  u"TRY", u"EXCEPT", u"FINALLY"};
    for (const char16_t* w : words)
        if (u == QStringView(w))
            return true;
    return false;
}

} // namespace

// What memo expressions do where a script may do more.
int NameResolver::isTest(int left, int) {
    return left;
}
// The vector holds two nodes per item, low and high, as parseBrackets collects them.
int NameResolver::setConstructor(const std::vector<int>&, int pos) {
    throw Error(u"Ranges are not supported"_s, pos);
}
// Node indexes start at 0, so -1 is free to mean that the resolver does not claim the name and the
// parser goes on with its own lookup.
int NameResolver::scriptName(const Token&) {
    return -1;
}
int NameResolver::callBeforeBuiltins(const Token&, const std::vector<int>&) {
    return -1;
}
int NameResolver::callAfterBuiltins(const Token&, const std::vector<int>&) {
    return -1;
}
int NameResolver::withName(const Token&, int fallback, const std::vector<int>&, bool) {
    return fallback;
}
void NameResolver::beginChain(int, Chain&) {}
// False makes parsePostfix build the Member or Method node itself. After true it builds nothing
// and continues with whatever node now holds.
bool NameResolver::member(int&, const Token&, Chain&) {
    return false;
}
int NameResolver::index(int, const std::vector<int>&, int, Chain&) {
    return -1;
}

// m_script can be true only with a resolver present, which is why script branches use m_resolver
// without testing it for null.
Parser::Parser(Lexer& lexer, Program& program, NameResolver* resolver)
    : m_lx(lexer), m_p(program), m_resolver(resolver),
      m_script(resolver && resolver->scriptSyntax()) {}

// The position is relative to the lexer's source; compileProgram adds the offset of the text when
// the error passes through it.
void Parser::fail(const QString& message, int pos) const {
    throw Error(message, pos);
}

// The message quotes the source between pos and end rather than the token's text, so a string
// shows up as it was written, quotes included.
void Parser::expect(QStringView symbol) {
    const Token& t = m_lx.current();
    if (!t.is(symbol)) {
        const QString found = t.kind == Tok::End
                                  ? u"end of text"_s
                                  : u"'%1'"_s.arg(m_lx.source().mid(t.pos, t.end - t.pos));
        fail(u"Expected '%1' but found %2"_s.arg(symbol.toString(), found), t.pos);
    }
    m_lx.advance();
}

// The arguments of a call must lie side by side in m_p.args, so they are appended in one go once
// all are parsed. For f(a, g(b)) the inner call stores [b] at 0, then f stores [a, g] with
// firstArg 1 and argc 2.
int Parser::addArgs(Node n, const std::vector<int>& args) {
    n.firstArg = static_cast<int>(m_p.args.size());
    n.argc = static_cast<int>(args.size());
    m_p.args.insert(m_p.args.end(), args.begin(), args.end());
    return m_p.add(std::move(n));
}

namespace {
// Bounds the recursion of the parser itself.
constexpr int kMaxNesting = 400;    // parentheses, calls and signs inside each other
// A long a + b + c is parsed by a loop and does not count as nesting, yet it builds a tree one
// level deeper per operator, so it needs a limit of its own.
constexpr int kMaxTreeDepth = 2000; // operators in a chain
} // namespace

// Counts a level for the lifetime of a scope. Once constructed, the guard gives the level back on
// return and on an exception alike. parseExpression and parseFactor share the one counter, so
// parentheses and signs add up.
struct Parser::Nest {
    Parser& p;
    explicit Nest(Parser& parser) : p(parser) {
        if (++p.m_nesting > kMaxNesting)
            p.fail(u"Expression nested too deeply"_s, p.m_lx.current().pos);
    }
    ~Nest() { --p.m_nesting; }
};

// Comparisons bind loosest, as in Pascal, and group to the left. In a > 1 and b > 2 the right side
// of the first '>' is parsed by parseSimple, which takes 1 and b, giving (a > (1 and b)) > 2;
// comparisons joined by AND need parentheses.
int Parser::parseExpression() {
    Nest nest(*this);
    int left = parseSimple();
    for (;;) {
        // This refers to the lexer's own current token, so whatever is needed from it must be read
        // before advance().
        const Token& t = m_lx.current();
        BinOp op;
        if (t.is(u"="))
            op = BinOp::Eq;
        else if (t.is(u"<>"))
            op = BinOp::Ne;
        else if (t.is(u"<"))
            op = BinOp::Lt;
        else if (t.is(u">"))
            op = BinOp::Gt;
        else if (t.is(u"<="))
            op = BinOp::Le;
        else if (t.is(u">="))
            op = BinOp::Ge;
        else if (t.isWord(u"IN")) {
            op = BinOp::In;
            // A one-shot mark for the right operand: the next parsePrimary takes and clears it, so
            // that a lone field in brackets directly after IN stays a set.
            m_setOperand = true;
        } else if (m_script && t.isWord(u"IS")) {
            // Sender is TfrxMemoView
            const int pos = t.pos;
            m_lx.advance();
            if (m_lx.current().kind != Tok::Ident)
                fail(u"Expected a class name"_s, m_lx.current().pos);
            // The class name has to be an identifier, but only the left operand and the position
            // are handed to isTest.
            m_lx.advance();
            left = m_resolver->isTest(left, pos);
            continue;
        } else
            return left;
        left = addBinary(op, left, &Parser::parseSimple);
    }
}

// The binary node of the operator at the current token; the right operand is parsed by next.
int Parser::addBinary(BinOp op, int left, int (Parser::*next)()) {
    Node n;
    n.op = Op::Binary;
    n.sub = static_cast<quint8>(op);
    // Read before advance(), so that the node and the length error point at the operator and not
    // at the right operand.
    n.pos = m_lx.current().pos;
    m_lx.advance();
    n.a = left;
    // next is the tighter level and stops at the following operator of this one, which makes
    // chains group to the left: in 10 - 4 - 3 it returns just 4, and the caller's loop then builds
    // (10 - 4) - 3 = 3.
    n.b = (this->*next)();
    // Kept in m_depth under the node index, so a chain is measured step by step without walking
    // the tree again.
    const int depth = std::max(depthOf(n.a), depthOf(n.b)) + 1;
    if (depth > kMaxTreeDepth)
        fail(u"Expression too long"_s, n.pos);
    const int node = m_p.add(std::move(n));
    m_depth.insert(node, depth);
    return node;
}

// OR and XOR share the level of + and -, so a or b = c is read as (a or b) = c.
int Parser::parseSimple() {
    int left = parseTerm();
    for (;;) {
        const Token& t = m_lx.current();
        BinOp op;
        if (t.is(u"+"))
            op = BinOp::Add;
        else if (t.is(u"-"))
            op = BinOp::Sub;
        else if (t.isWord(u"OR"))
            op = BinOp::Or;
        else if (t.isWord(u"XOR"))
            op = BinOp::Xor;
        else
            return left;
        left = addBinary(op, left, &Parser::parseTerm);
    }
}

// AND and the shifts rank with * and /, so a or b and c becomes a or (b and c).
int Parser::parseTerm() {
    int left = parseFactor();
    for (;;) {
        const Token& t = m_lx.current();
        BinOp op;
        if (t.is(u"*"))
            op = BinOp::Mul;
        else if (t.is(u"/"))
            op = BinOp::Div;
        else if (t.isWord(u"DIV"))
            op = BinOp::IntDiv;
        else if (t.isWord(u"MOD"))
            op = BinOp::Mod;
        else if (t.isWord(u"AND"))
            op = BinOp::And;
        else if (t.isWord(u"SHL"))
            op = BinOp::Shl;
        else if (t.isWord(u"SHR"))
            op = BinOp::Shr;
        else if (m_script && t.isWord(u"AS")) {
            // Sender as TfrxMemoView: the object itself
            m_lx.advance();
            if (m_lx.current().kind != Tok::Ident)
                fail(u"Expected a class name"_s, m_lx.current().pos);
            // No node is added: left stays as it is, and the loop goes on with the operator after
            // the class name.
            m_lx.advance();
            continue;
        } else
            return left;
        left = addBinary(op, left, &Parser::parseFactor);
    }
}

// NOT and signs bind tighter than any binary operator: -a * b is (-a) * b, and not a = b is (not
// a) = b.
int Parser::parseFactor() {
    const Token& t = m_lx.current();
    UnOp op;
    if (t.isWord(u"NOT"))
        op = UnOp::Not;
    else if (t.is(u"-"))
        op = UnOp::Neg;
    else if (t.is(u"+"))
        op = UnOp::Plus;
    else
        return parsePrimary();
    // The operand is parsed by parseFactor again, so a row of signs recurses without passing
    // through parseExpression and has to be counted here.
    Nest nest(*this);
    Node n;
    n.op = Op::Unary;
    n.sub = static_cast<quint8>(op);
    n.pos = t.pos;
    m_lx.advance();
    n.a = parseFactor();
    // Not compared with kMaxTreeDepth: the nesting limit already bounds a row of signs, and a
    // binary node above it checks the sum.
    const int depth = depthOf(n.a) + 1;
    const int node = m_p.add(std::move(n));
    m_depth.insert(node, depth);
    return node;
}

int Parser::parsePrimary() {
    // A copy, because advance() replaces the lexer's token while kind, text and position are still
    // needed.
    const Token t = m_lx.current();
    // Cleared before anything nested is parsed. In x in f([ds."y"]) the identifier f takes the
    // mark, so the inner brackets see false.
    const bool setOperand = std::exchange(m_setOperand, false);
    switch (t.kind) {
    case Tok::Integer: {
        m_lx.advance();
        // No op is set for literals; they rely on the default op of Node.
        Node n;
        n.pos = t.pos;
        n.value = Value(t.integer);
        return m_p.add(std::move(n));
    }
    case Tok::Float: {
        m_lx.advance();
        Node n;
        n.pos = t.pos;
        n.value = Value(t.number);
        return m_p.add(std::move(n));
    }
    case Tok::String:
    case Tok::DqString: {
        m_lx.advance();
        Node n;
        n.pos = t.pos;
        n.value = Value(t.text);
        return parsePostfix(m_p.add(std::move(n)), false, t);
    }
    case Tok::Ident:
        return parseIdentifier();
    case Tok::Symbol:
        if (t.is(u"(")) {
            m_lx.advance();
            // Parentheses leave no node behind, so (ds."x") is still a Field node and
            // compileProgram still sets singleField for it.
            const int inner = parseExpression();
            expect(u")");
            return parsePostfix(inner, false, t);
        }
        if (t.is(u"["))
            return parseBrackets(t, setOperand);
        if (t.is(u"<"))
            return parseAngleReference();
        if (m_script && t.is(u"@")) {
            // @Handler: a routine given as an event handler is named by its name
            // (b.OnClick := @ButtonClick is b.OnClick := 'ButtonClick')
            m_lx.advance();
            const Token name = m_lx.current();
            if (name.kind != Tok::Ident)
                fail(u"Expected a routine name"_s, name.pos);
            m_lx.advance();
            Node n;
            n.pos = t.pos;
            n.value = Value(name.text);
            return m_p.add(std::move(n));
        }
        break;
    case Tok::End:
        fail(u"Expected a value but found end of text"_s, t.pos);
    }
    // Reached by a symbol that cannot start a value, such as the '*' in a + * b, and by '@'
    // outside scripts.
    fail(u"Expected a value but found '%1'"_s.arg(m_lx.source().mid(t.pos, t.end - t.pos)), t.pos);
}

// [a, b]: an array of its items. Scripts: a set constructor, which may hold ranges
// ([1, 3..5], ['a'..'z']); outside "in" a lone field in brackets is the field's value, as older
// templates write [ds."x"] in scripts as in memos.
int Parser::parseBrackets(const Token& open, bool setOperand) {
    m_lx.advance();
    std::vector<int> items;
    if (!m_script) {
        // An empty [] is accepted and gives an ArrayCtor with argc 0; ranges are rejected by
        // parseArguments.
        parseArguments(items, nullptr, u"]");
        Node n;
        n.op = Op::ArrayCtor;
        n.pos = open.pos;
        return addArgs(std::move(n), items);
    }
    // Two entries per item, low and high; a single value is entered twice. [1, 3..5] gives the
    // nodes of 1, 1, 3, 5.
    std::vector<int> pairs;
    bool ranges = false;
    if (!m_lx.current().is(u"]")) {
        for (;;) {
            const int low = parseExpression();
            int high = low;
            if (m_lx.current().is(u"..")) {
                m_lx.advance();
                high = parseExpression();
                ranges = true;
            }
            pairs.push_back(low);
            pairs.push_back(high);
            if (!m_lx.current().is(u","))
                break;
            m_lx.advance();
        }
    }
    expect(u"]");
    // One range is enough to hand the whole list to the resolver, single values included.
    if (ranges)
        return m_resolver->setConstructor(pairs, open.pos);
    // Two entries mean exactly one item, and ranges have been dealt with above, so pairs[0] is the
    // whole content of the brackets.
    if (!setOperand && pairs.size() == 2 && m_p.nodes[size_t(pairs[0])].op == Op::Field)
        return parsePostfix(pairs[0], false, open);
    // Without ranges low and high are the same node, so every second entry gives each item once.
    for (size_t k = 0; k < pairs.size(); k += 2)
        items.push_back(pairs[k]);
    Node n;
    n.op = Op::ArrayCtor;
    n.pos = open.pos;
    return addArgs(std::move(n), items);
}

int Parser::fieldNode(const QString& dataset, const QString& field, int pos) {
    // A field's value comes from the data, so the program can no longer count as constant.
    m_p.constant = false;
    FieldRef& f = m_p.fields.emplace_back();
    f.dataset = dataset;
    f.field = field;
    // Positions in the side lists include the program's offset, while Node::pos stays relative to
    // the parsed text.
    f.position = m_p.offset + pos;
    Node n;
    n.op = Op::Field;
    n.pos = pos;
    n.ref = static_cast<int>(m_p.fields.size()) - 1;
    return m_p.add(std::move(n));
}

// Resolver variables win over system variables, and what neither knows is recorded in names under
// its written and its upper-cased form.
int Parser::nameNode(const QString& name, int pos) {
    const QString upper = name.toUpper();
    Node n;
    n.pos = pos;
    SystemVariable sv;
    Op op;
    int slot = -1;
    if (m_resolver && m_resolver->resolveVariable(upper, op, slot)) {
        n.op = op;
        n.ref = slot;
        m_p.constant = false;
        return m_p.add(std::move(n));
    }
    if (systemVariableFromName(name, sv)) {
        n.op = Op::SysVar;
        n.sub = static_cast<quint8>(sv);
        m_p.constant = false;
        return m_p.add(std::move(n));
    }
    m_p.constant = false;
    NameRef& r = m_p.names.emplace_back();
    r.name = name;
    r.upper = upper;
    r.position = m_p.offset + pos;
    n.op = Op::Name;
    n.ref = static_cast<int>(m_p.names.size()) - 1;
    return m_p.add(std::move(n));
}

// Gets here only where a value is expected; after an operand the loop in parseExpression takes '<'
// as less-than. In a < <b> the first is the operator and the second opens the reference.
int Parser::parseAngleReference() {
    const int pos = m_lx.current().pos;
    QString content;
    int cpos = 0;
    if (!m_lx.readAngleReference(content, cpos))
        fail(u"'<' of a field or variable is not closed with '>'"_s, pos);
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        fail(u"Empty reference '<>'"_s, pos);
    // ds."field" (the name may hold anything but '"'), or ds.field
    const qsizetype quote = trimmed.indexOf(u'"');
    if (quote > 0) {
        const QString head = trimmed.left(quote).trimmed();
        // The size check makes sure the closing quote is not the opening one. For ds."a b" the
        // quote is at 3 and the size is 8, so the field is mid(4, 3), a b, and the dataset is ds.
        if (head.endsWith(u'.') && trimmed.endsWith(u'"') && trimmed.size() > quote + 1) {
            return fieldNode(head.chopped(1).trimmed(),
                             trimmed.mid(quote + 1, trimmed.size() - quote - 2), pos);
        }
        fail(u"Bad field reference <%1>"_s.arg(trimmed), pos);
    }
    if (m_script && trimmed.contains(u'(')) {
        // <COUNT(MasterData2)>, <SUM(<ds."x">, MasterData1)>: an expression in angle brackets
        Lexer sub(m_lx.source(), cpos, cpos + static_cast<int>(content.size()));
        // The inner lexer runs over the same source, limited to the bracket content, so its
        // positions need no conversion, and the nodes go into the same Program.
        Parser inner(sub, m_p, m_resolver);
        const int node = inner.parseExpression();
        // The inner expression must use up the whole content of the brackets.
        if (sub.current().kind != Tok::End)
            fail(u"Unexpected '%1'"_s.arg(
                     m_lx.source().mid(sub.current().pos, sub.current().end - sub.current().pos)),
                 sub.current().pos);
        return node;
    }
    const qsizetype dot = trimmed.indexOf(u'.');
    // Splits at the first dot, so a.b.c means field b.c of dataset a. A dot at the start or the
    // end does not split, and the whole text is taken as a name.
    if (dot > 0 && dot + 1 < trimmed.size())
        return fieldNode(trimmed.left(dot).trimmed(), trimmed.mid(dot + 1).trimmed(), pos);
    return nameNode(trimmed, pos);
}

int Parser::parseIdentifier() {
    const Token t = m_lx.current();
    if (isReservedWord(t.upper) || (m_script && isScriptWord(t.upper)))
        fail(u"Expected a value but found '%1'"_s.arg(t.text), t.pos);
    m_lx.advance();
    // ds."field"
    if (m_lx.current().is(u".") && m_lx.peek().kind == Tok::DqString) {
        // peek() was needed to decide this without consuming the dot: a dot followed by a plain
        // identifier is a member and belongs to parsePostfix.
        m_lx.advance();
        const Token f = m_lx.current();
        m_lx.advance();
        return fieldNode(t.text, f.text, t.pos);
    }
    // Tested before the variable lookup, so a name followed by '(' is a call even when a variable
    // has the same name.
    if (m_lx.current().is(u"(")) {
        const int call = parseCall(t);
        return parsePostfix(call, false, t);
    }
    Op op;
    int slot = -1;
    // Comes before the lookups below, so a script variable hides a system variable, constant or
    // function of the same name.
    if (m_resolver && m_resolver->resolveVariable(t.upper, op, slot)) {
        Node n;
        n.op = op;
        n.ref = slot;
        n.pos = t.pos;
        m_p.constant = false;
        return parsePostfix(m_p.add(std::move(n)), false, t);
    }
    int routine = -1;
    if (m_resolver && m_resolver->resolveRoutine(t.upper, routine)) {
        // Pascal calls a routine without parameters by its bare name, so this is a call with no
        // arguments.
        Node n;
        n.op = Op::ScriptCall;
        n.ref = routine;
        n.pos = t.pos;
        n.name = t.text;
        m_p.constant = false;
        return parsePostfix(addArgs(std::move(n), {}), false, t);
    }
    if (m_resolver) {
        const int own = m_resolver->scriptName(t);
        if (own >= 0)
            return own;
    }
    // What is left is a system variable, a constant, a function without arguments or a name
    // the context knows; inside "with" of a script the with objects' members come first.
    int fallback = -1;
    SystemVariable sv;
    Value constant;
    const int b = findBuiltin(t.upper);
    if (systemVariableFromName(t.text, sv)) {
        Node n;
        n.op = Op::SysVar;
        n.sub = static_cast<quint8>(sv);
        n.pos = t.pos;
        m_p.constant = false;
        fallback = m_p.add(std::move(n));
        // A script goes on to withName, which may replace the node; a memo has no such step.
        if (!m_script)
            return fallback;
    } else if (findConstant(t.upper, constant)) {
        Node n;
        n.pos = t.pos;
        n.value = constant;
        return m_p.add(std::move(n));
    } else if (b >= 0 && builtin(b).minArgs == 0) {
        // Only functions that can do without arguments are taken here; the bare name of another
        // one falls through to nameNode.
        Node n;
        n.op = Op::Builtin;
        n.sub = 0;
        n.ref = b;
        n.pos = t.pos;
        n.name = t.text;
        if (!builtin(b).pure)
            m_p.constant = false;
        fallback = addArgs(std::move(n), {});
    } else {
        fallback = nameNode(t.text, t.pos);
    }
    // fallback is a finished node, which the resolver may return unchanged or replace. The empty
    // list and false tell it that this is a plain name and not a call.
    if (m_resolver)
        fallback = m_resolver->withName(t, fallback, {}, false);
    return parsePostfix(fallback, true, t);
}

// Wraps the node from the inside out, one step per turn: a.b[1] becomes Index(Member(a, b), 1).
// The chain object lives for the whole run, so a resolver can carry state from one step to the
// next.
int Parser::parsePostfix(int node, bool, const Token&) {
    NameResolver::Chain chain;
    if (m_resolver)
        m_resolver->beginChain(node, chain);
    for (;;) {
        const Token& t = m_lx.current();
        if (t.is(u".")) {
            m_lx.advance();
            const Token m = m_lx.current();
            // Only the token kind is checked, so words reserved elsewhere can serve as member
            // names.
            if (m.kind != Tok::Ident)
                fail(u"Expected a property name after '.'"_s, m.pos);
            m_lx.advance();
            m_p.constant = false;
            if (m_resolver && m_resolver->member(node, m, chain))
                continue;
            Node n;
            n.pos = m.pos;
            // The object is kept in a and is not part of the argument list, so argc counts just
            // what stands in the parentheses.
            n.a = node;
            n.name = m.text;
            if (m_lx.current().is(u"(")) {
                m_lx.advance();
                std::vector<int> args;
                parseArguments(args, nullptr, u")");
                n.op = Op::Method;
                node = addArgs(std::move(n), args);
            } else {
                n.op = Op::Member;
                node = m_p.add(std::move(n));
            }
        } else if (t.is(u"[")) {
            const int pos = t.pos;
            m_lx.advance();
            std::vector<int> args;
            parseArguments(args, nullptr, u"]");
            // parseArguments accepts an empty list, which suits f() but not a[].
            if (args.empty())
                fail(u"Expected an index"_s, pos);
            if (m_resolver) {
                const int own = m_resolver->index(node, args, pos, chain);
                if (own >= 0) {
                    node = own;
                    continue;
                }
            }
            Node n;
            n.op = Op::Index;
            n.pos = pos;
            n.a = node;
            node = addArgs(std::move(n), args);
        } else if (t.is(u"^") || t.is(u"@")) {
            fail(u"Pointers are not supported"_s, t.pos);
        } else {
            return node;
        }
    }
}

// A span runs from the first token of an argument to the token after it, so it may end in blanks:
// in SUM(a , B) the first span covers "a ". parseAggregate uses the spans to cut the argument's
// text out of the source.
void Parser::parseArguments(std::vector<int>& args, std::vector<std::pair<int, int>>* spans,
                            QStringView close) {
    // the opening symbol has been consumed
    if (m_lx.current().is(close)) {
        m_lx.advance();
        return;
    }
    for (;;) {
        const int start = m_lx.current().pos;
        if (m_lx.current().is(u"..") || m_lx.current().kind == Tok::End)
            fail(u"Expected a value"_s, start);
        args.push_back(parseExpression());
        if (m_lx.current().is(u".."))
            fail(u"Ranges are not supported"_s, m_lx.current().pos);
        if (spans)
            spans->emplace_back(start, m_lx.current().pos);
        if (m_lx.current().is(u",")) {
            // After a comma a value must follow: f(a,) fails in parsePrimary at the ')'.
            m_lx.advance();
            continue;
        }
        expect(close);
        return;
    }
}

int Parser::parseCall(const Token& name) {
    // current() is '('
    int routine = -1;
    // The order of the lookups decides who wins: script routines, aggregates, IIF,
    // callBeforeBuiltins, built-in functions, callAfterBuiltins, and last a function recorded by
    // name. A script routine called Sum therefore hides the aggregate.
    if (m_resolver && m_resolver->resolveRoutine(name.upper, routine)) {
        m_lx.advance();
        std::vector<int> args;
        parseArguments(args, nullptr, u")");
        Node n;
        n.op = Op::ScriptCall;
        n.ref = routine;
        n.pos = name.pos;
        n.name = name.text;
        m_p.constant = false;
        return addArgs(std::move(n), args);
    }
    AggregateKind kind;
    // Has to come before the '(' is consumed, because parseAggregate consumes it itself and needs
    // the spans of the arguments.
    if (isAggregateName(name.upper, kind))
        return parseAggregate(name);
    m_lx.advance();
    std::vector<int> args;
    parseArguments(args, nullptr, u")");
    if (name.upper == u"IIF"_s) {
        if (args.size() != 3)
            fail(u"IIF needs 3 arguments"_s, name.pos);
        Node n;
        // The condition and the two results go into a, b and c, not into the argument list.
        n.op = Op::Cond;
        n.pos = name.pos;
        n.a = args[0];
        n.b = args[1];
        n.c = args[2];
        return m_p.add(std::move(n));
    }
    if (m_resolver) {
        const int own = m_resolver->callBeforeBuiltins(name, args);
        if (own >= 0)
            return own;
    }
    const int b = findBuiltin(name.upper);
    if (b >= 0) {
        const Builtin& fn = builtin(b);
        const int argc = static_cast<int>(args.size());
        // A negative maxArgs means there is no upper limit.
        if (argc < fn.minArgs || (fn.maxArgs >= 0 && argc > fn.maxArgs))
            fail(u"Wrong number of arguments for %1"_s.arg(QString::fromUtf16(fn.name)), name.pos);
        Node n;
        n.op = Op::Builtin;
        n.ref = b;
        n.pos = name.pos;
        n.name = name.text;
        if (!fn.pure)
            m_p.constant = false;
        return addArgs(std::move(n), args);
    }
    if (m_resolver) {
        const int own = m_resolver->callAfterBuiltins(name, args);
        if (own >= 0)
            return own;
    }
    // No lookup knew the function, so it is recorded in functions by name, and the node refers to
    // that entry.
    m_p.constant = false;
    FunctionRef& f = m_p.functions.emplace_back();
    f.name = name.text;
    f.upper = name.upper;
    f.position = m_p.offset + name.pos;
    Node n;
    n.op = Op::UserCall;
    n.ref = static_cast<int>(m_p.functions.size()) - 1;
    n.pos = name.pos;
    n.name = name.text;
    const int call = addArgs(std::move(n), args);
    return m_resolver ? m_resolver->withName(name, call, args, true) : call;
}

int Parser::parseAggregate(const Token& name) {
    AggregateKind kind = AggregateKind::Sum;
    isAggregateName(name.upper, kind);
    m_lx.advance();
    std::vector<int> args;
    std::vector<std::pair<int, int>> spans;
    parseArguments(args, &spans, u")");
    // A band may be given as a bare name or as a string. It works on the parsed node, so a name
    // the resolver or a system variable has claimed is not an Op::Name and does not count as a
    // band.
    auto bandOf = [&](int node, QString& band) {
        const Node& n = m_p.nodes[node];
        if (n.op == Op::Name) {
            band = m_p.names[n.ref].name;
            return true;
        }
        if (n.op == Op::Const && n.value.isString()) {
            band = n.value.stringValue();
            return true;
        }
        return false;
    };
    AggregateCall call;
    call.kind = kind;
    call.position = m_p.offset + name.pos;
    // An index into args and spans, not a node index; -1 means there is no expression to evaluate.
    // next is the first argument not yet used.
    int argNode = -1;
    size_t next = 0;
    if (kind == AggregateKind::Count) {
        QString band;
        // COUNT(Band, 1) takes the band from argument 0 and the flags from argument 1. With an
        // expression first, the band moves to argument 1 and the flags to argument 2.
        if (!args.empty() && bandOf(args[0], band)) { // COUNT(Band[, flags])
            call.band = band;
            next = 1;
        } else if (!args.empty()) {
            argNode = 0;
            next = 1;
            if (args.size() > 1) {
                if (!bandOf(args[1], call.band))
                    fail(u"Expected a band name"_s, spans[1].first);
                next = 2;
            }
        }
    } else {
        if (args.empty())
            fail(u"%1 needs an expression"_s.arg(name.text), name.pos);
        if (args.size() >= 2 && !bandOf(args[1], call.band)) {
            // Min(3, 5) lands here because 5 cannot be a band. With an unresolved name or a string
            // as second argument, as in Min(x, Band), it stays an aggregate.
            if ((kind == AggregateKind::Min || kind == AggregateKind::Max) && args.size() == 2) {
                // Min(a, b) / Max(a, b) of two values
                Node n;
                n.op = Op::Builtin;
                // The result is not checked, so both names have to stay in the table of built-in
                // functions.
                n.ref = findBuiltin(kind == AggregateKind::Min ? u"MINVALUE" : u"MAXVALUE");
                n.pos = name.pos;
                n.name = name.text;
                return addArgs(std::move(n), args);
            }
            fail(u"Expected a band name"_s, spans[1].first);
        }
        argNode = 0;
        next = args.size() >= 2 ? 2 : 1;
    }
    if (next < args.size()) {
        const Node& f = m_p.nodes[args[next]];
        // The flags must be a plain integer literal; -1 is refused, since the parser makes it a
        // Unary node.
        if (f.op != Op::Const || f.value.type() != ValueType::Int)
            fail(u"Expected a number for the aggregate flags"_s, spans[next].first);
        call.flags = static_cast<int>(f.value.intValue());
        ++next;
    }
    if (next < args.size())
        fail(u"Too many arguments for %1"_s.arg(name.text), spans[next].first);
    if (argNode >= 0) {
        const auto [start, end] = spans[static_cast<size_t>(argNode)];
        // The argument is an expression of its own that the layout evaluates per row.
        std::shared_ptr<Program> sub;
        try {
            // Compiled afresh from its text, without the resolver. With m_p.offset 100 and the
            // text 1 + SUM(a), the argument spans 8 to 9, so the sub-program gets the text a and
            // the offset 108.
            sub = compileProgram(m_lx.source().mid(start, end - start), m_p.offset + start);
        } catch (Error& e) {
            // The nested compileProgram has already made the position absolute. In the example
            // above 108 goes back to 8, and the outer call adds the 100 once more.
            e.setPosition(e.position() - m_p.offset); // made absolute again by the caller
            throw;
        }
        if (!sub->aggregateList.empty())
            fail(u"Aggregates cannot be nested"_s, start);
        m_p.aggregateArguments.emplace_back(std::shared_ptr<const Program>(std::move(sub)));
        // The address of the element is kept, here and for aggregateList below, so these
        // containers must not move their elements when they grow.
        call.argument = &m_p.aggregateArguments.back();
    }
    m_p.constant = false;
    m_p.aggregates.push_back(call);
    m_p.aggregateList.push_back(&m_p.aggregates.back());
    Node n;
    n.op = Op::Aggregate;
    n.ref = static_cast<int>(m_p.aggregates.size()) - 1;
    n.pos = name.pos;
    n.name = name.text;
    return m_p.add(std::move(n));
}

std::shared_ptr<Program> compileProgram(const QString& text, int offset) {
    auto p = std::make_shared<Program>();
    p->text = text;
    p->offset = offset;
    try {
        // The lexer keeps only a reference to its source, so it gets the text owned by the
        // Program, which outlives it. Being inside the try block, errors from the first token have
        // their position shifted too.
        Lexer lx(p->text);
        // Empty text is not an error: the program comes back without nodes, and root keeps its
        // initial value.
        if (lx.current().kind == Tok::End)
            return p;
        Parser parser(lx, *p);
        p->root = parser.parseExpression();
        // parseExpression stops at the first token it cannot use, so anything left over is
        // reported here: 1 2 fails at the 2.
        if (lx.current().kind != Tok::End) {
            const Token& t = lx.current();
            throw Error(u"Unexpected '%1'"_s.arg(p->text.mid(t.pos, t.end - t.pos)), t.pos);
        }
        p->singleField = p->nodes[p->root].op == Op::Field;
    } catch (Error& e) {
        // A negative position means the error has no place in the text, and adding the offset
        // would turn it into a false one.
        if (e.position() >= 0)
            e.setPosition(e.position() + offset);
        throw;
    }
    return p;
}

} // namespace engine::expr::detail
