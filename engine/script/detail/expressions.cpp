// Expressions of scripts: the language of memo expressions plus what only scripts write
// (set ranges, members inside "with", array bounds, script library functions).

#include "engine/expr/detail/builtins.h"
#include "engine/expr/detail/evaluator.h"
#include "engine/expr/error.h"
#include "engine/script/detail/compiler.h"
#include "engine/script/detail/rtl.h"
#include "engine/script/detail/sets.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Error;
using expr::Value;
using expr::detail::BinOp;
using expr::detail::Lexer;
using expr::detail::Node;
using expr::detail::Op;
using expr::detail::Tok;
using expr::detail::UnOp;

namespace {

// Parses expressions by recursive descent, with one method for each level of precedence, from
// comparisons in parseExpr down to single operands in parsePrimary. Each method appends nodes to
// m_p.exprs and returns the index of the last, so operands stand in the pool before the operator
// that uses them. Names and calls are resolved in parseIdentifier and parseCall; parsePostfix then
// adds members and indexes. Aggregates and angle references with a call go to the memo parser,
// which writes into the same pool. The two limits below bound the parser's recursion and the depth
// of the tree.
constexpr int kMaxNesting = 400;    // parentheses, calls and signs inside each other
// A chain like 1 + 1 + 1 is parsed in a loop, without nesting, yet each operator makes the tree
// one level deeper. Code that walks the tree by recursion, such as constantValue, needs this
// limit.
constexpr int kMaxTreeDepth = 2000; // operators in a chain

// parseCall asks this after looking for a routine, so a script's own function named Sum is called
// instead of the aggregate.
bool isAggregateName(const QString& upper) {
    return upper == u"SUM"_s || upper == u"AVG"_s || upper == u"MIN"_s || upper == u"MAX"_s ||
           upper == u"COUNT"_s;
}

// Words that end an operand; met where a value is expected they are an error.
bool isReservedWord(const QString& u) {
    // NOT isn't listed because parseFactor takes it before an identifier is looked at.
    static const char16_t* const words[] = {
        u"AND",    u"OR",      u"XOR",  u"DIV",       u"MOD",      u"SHL",    u"SHR",
        u"IN",     u"THEN",    u"ELSE", u"DO",        u"OF",       u"TO",     u"DOWNTO",
        u"BEGIN",  u"END",     u"IF",   u"WHILE",     u"FOR",      u"REPEAT", u"UNTIL",
        u"VAR",    u"CONST",   u"TYPE", u"PROCEDURE", u"FUNCTION", u"CASE",   u"TRY",
        u"EXCEPT", u"FINALLY", u"WITH", u"RAISE",     u"IS",       u"AS",     u"ARRAY"};
    for (const char16_t* w : words)
        if (u == QStringView(w))
            return true;
    return false;
}

// Windows system colours that templates name (clBtnFace and a few more are built in): the
// value the template format stores for them.
bool systemColour(const QString& upper, Value& out) {
    // The place in this table is the colour's number, so names must not be inserted or sorted. The
    // null entry keeps number 25 free, which leaves clHotLight at 26.
    static const char16_t* const names[] = {u"CLSCROLLBAR",
                                            u"CLBACKGROUND",
                                            u"CLACTIVECAPTION",
                                            u"CLINACTIVECAPTION",
                                            u"CLMENU",
                                            u"CLWINDOW",
                                            u"CLWINDOWFRAME",
                                            u"CLMENUTEXT",
                                            u"CLWINDOWTEXT",
                                            u"CLCAPTIONTEXT",
                                            u"CLACTIVEBORDER",
                                            u"CLINACTIVEBORDER",
                                            u"CLAPPWORKSPACE",
                                            u"CLHIGHLIGHT",
                                            u"CLHIGHLIGHTTEXT",
                                            u"CLBTNFACE",
                                            u"CLBTNSHADOW",
                                            u"CLGRAYTEXT",
                                            u"CLBTNTEXT",
                                            u"CLINACTIVECAPTIONTEXT",
                                            u"CLBTNHIGHLIGHT",
                                            u"CL3DDKSHADOW",
                                            u"CL3DLIGHT",
                                            u"CLINFOTEXT",
                                            u"CLINFOBK",
                                            nullptr,
                                            u"CLHOTLIGHT",
                                            u"CLGRADIENTACTIVECAPTION",
                                            u"CLGRADIENTINACTIVECAPTION",
                                            u"CLMENUHIGHLIGHT",
                                            u"CLMENUBAR"};
    constexpr qint64 kSystemColour = -16777216; // 0xFF000000 as a signed 32-bit value
    for (size_t k = 0; k < std::size(names); ++k) {
        if (names[k] && upper == QStringView(names[k])) {
            // clWindow is at place 5, which gives -16777216 + 5 = -16777211.
            out = Value(kSystemColour + static_cast<qint64>(k));
            return true;
        }
    }
    return false;
}

} // namespace

// op is not set: this relies on a new Node being Op::Const, which constantValue and
// parseSetConstructor test for.
int Compiler::constNode(const Value& v, int pos) {
    Node n;
    n.pos = pos;
    n.value = v;
    return m_p.exprs.add(std::move(n));
}

// The arguments of a node are an unbroken run in the shared args pool. They must be collected in a
// separate vector first, because inner calls append their own meanwhile: for f(g(1), 2) in an
// empty pool, g gets place 0 and f places 1 and 2.
int Compiler::addArgs(Node n, const std::vector<int>& args) {
    n.firstArg = static_cast<int>(m_p.exprs.args.size());
    n.argc = static_cast<int>(args.size());
    m_p.exprs.args.insert(m_p.exprs.args.end(), args.begin(), args.end());
    return m_p.exprs.add(std::move(n));
}

// What ref means depends on kind: a routine's index for Routine, a library function's index for
// Rtl, and -1 for kinds that need none.
int Compiler::scriptCall(CallKind kind, int ref, const QString& name, int pos,
                         const std::vector<int>& args) {
    Node n;
    n.op = Op::ScriptCall;
    n.sub = static_cast<quint8>(kind);
    n.ref = ref;
    n.pos = pos;
    n.name = name;
    return addArgs(std::move(n), args);
}

// A name inside "with": the members of the with objects first, else `fallback`.
int Compiler::withName(const Token& name, int fallback, const std::vector<int>& args, bool call) {
    // The innermost object comes first, so it wins. Inside "with a, b do with c do" the chain is
    // c, b, a: scopes are walked backwards, and so are the slots within each.
    std::vector<int> chain;
    for (auto scope = m_with.rbegin(); scope != m_with.rend(); ++scope)
        chain.insert(chain.end(), scope->rbegin(), scope->rend());
    m_p.withChains.push_back(std::move(chain));
    Node n;
    n.op = Op::ScriptCall;
    n.sub = static_cast<quint8>(CallKind::WithName);
    n.pos = name.pos;
    n.name = name.text;
    // The node keeps both readings, as the members of the objects aren't known while compiling.
    // fallback is a finished node, b selects the stored chain, and c tells a call from a plain
    // name.
    n.a = fallback;
    n.b = static_cast<int>(m_p.withChains.size()) - 1;
    n.c = call ? 1 : 0;
    return addArgs(std::move(n), args);
}

// Finds the declaration behind a variable node, or null for other nodes, which callers take as
// "type unknown". The pointer leads into a vector of declarations, so use it before another one is
// added.
const VarDecl* Compiler::declOf(int node) const {
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    if (n.op == Op::Global)
        return &m_p.globals[static_cast<size_t>(n.ref)];
    if (n.op == Op::Local) {
        // Local slots are numbered per frame: the same ref means another variable in another
        // routine, so the frame being compiled must be the one the node was made in.
        const std::vector<VarDecl>& locals =
            m_routine >= 0 ? m_p.routines[static_cast<size_t>(m_routine)].locals : m_p.mainLocals;
        if (n.ref >= 0 && static_cast<size_t>(n.ref) < locals.size())
            return &locals[static_cast<size_t>(n.ref)];
    }
    return nullptr;
}

// Comparisons, "in" and "is" bind weakest and group from the left. As "and" is read further down,
// x > 1 and y < 2 means (x > (1 and y)) < 2; conditions joined by "and" need parentheses, as usual
// in Pascal.
int Compiler::parseExpr() {
    // The count is shared with the signs in parseFactor. It is reset before failing because the
    // decrements of the open calls are skipped then.
    if (++m_exprNesting > kMaxNesting) {
        m_exprNesting = 0;
        fail(u"Expression nested too deeply"_s, tok().pos);
    }
    int left = parseSimple();
    for (;;) {
        const Token& t = tok();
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
            // Tells parsePrimary that a bracket right after "in" is a set. Without it, x in
            // [ds."a"] would lose its brackets and compare with the bare field.
            m_setOperand = true;
        } else if (t.isWord(u"IS")) {
            // Sender is TfrxMemoView: true for any host object
            const int pos = t.pos;
            m_lx.advance();
            // The class name is checked for form and then dropped; the call gets the left operand
            // alone.
            identifier(u"a class name"_s);
            left = scriptCall(CallKind::Rtl, findRtl(u"\x01IS"), u"is"_s, pos, {left});
            continue;
        } else
            break;
        left = addBinary(op, left, &Compiler::parseSimple);
    }
    --m_exprNesting;
    return left;
}

// Expects the operator as the current token. `next` reads the level that binds tighter, so an
// equal operator is left to the caller's loop and chains group from the left: 10 - 4 - 3 is (10 -
// 4) - 3 = 3.
int Compiler::addBinary(BinOp op, int left, int (Compiler::*next)()) {
    Node n;
    n.op = Op::Binary;
    n.sub = static_cast<quint8>(op);
    n.pos = tok().pos;
    m_lx.advance();
    n.a = left;
    n.b = (this->*next)();
    // Nodes missing from m_depth count as 1. In a + b + c the first sum has depth 2 and the second
    // 3, so a plain chain passes with 1999 operators and fails at the 2000th.
    const int depth = std::max(m_depth.value(n.a, 1), m_depth.value(n.b, 1)) + 1;
    if (depth > kMaxTreeDepth)
        fail(u"Expression too long"_s, n.pos);
    const int node = m_p.exprs.add(std::move(n));
    m_depth.insert(node, depth);
    return node;
}

// "or" and "xor" stand on the level of + and -, as in Pascal.
int Compiler::parseSimple() {
    int left = parseTerm();
    for (;;) {
        const Token& t = tok();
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
        left = addBinary(op, left, &Compiler::parseTerm);
    }
}

// "and", "shl" and "shr" stand on the level of *, so a or b and c is a or (b and c).
int Compiler::parseTerm() {
    int left = parseFactor();
    for (;;) {
        const Token& t = tok();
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
        else if (t.isWord(u"AS")) {
            // Sender as TfrxMemoView: the object itself
            m_lx.advance();
            // The class name is dropped and left stays as it is. A member of the result needs
            // parentheses, as in (Sender as TfrxMemoView).Text, where parsePrimary hands the inner
            // node to parsePostfix.
            identifier(u"a class name"_s);
            continue;
        } else
            return left;
        left = addBinary(op, left, &Compiler::parseFactor);
    }
}

// "not" and the signs bind tighter than any binary operator: not a = b is (not a) = b. The method
// calls itself for the operand, so signs may be repeated.
int Compiler::parseFactor() {
    const Token& t = tok();
    UnOp op;
    if (t.isWord(u"NOT"))
        op = UnOp::Not;
    else if (t.is(u"-"))
        op = UnOp::Neg;
    else if (t.is(u"+"))
        op = UnOp::Plus;
    else
        return parsePrimary();
    // A long run of signs recurses without passing through parseExpr, so it has to be counted here
    // as well.
    if (++m_exprNesting > kMaxNesting) {
        m_exprNesting = 0;
        fail(u"Expression nested too deeply"_s, t.pos);
    }
    Node n;
    n.op = Op::Unary;
    n.sub = static_cast<quint8>(op);
    n.pos = t.pos;
    m_lx.advance();
    n.a = parseFactor();
    --m_exprNesting;
    // The depth is recorded but not compared with kMaxTreeDepth: kMaxNesting holds a run of signs,
    // and the next binary operator above tests the sum.
    const int depth = m_depth.value(n.a, 1) + 1;
    const int node = m_p.exprs.add(std::move(n));
    m_depth.insert(node, depth);
    return node;
}

int Compiler::parsePrimary() {
    const Token t = tok();
    // The flag is read and cleared at once, so it holds for the first operand after "in" and not
    // for brackets deeper inside it.
    const bool setOperand = std::exchange(m_setOperand, false);
    switch (t.kind) {
    case Tok::Integer:
        m_lx.advance();
        return constNode(Value(t.integer), t.pos);
    case Tok::Float:
        m_lx.advance();
        return constNode(Value(t.number), t.pos);
    case Tok::String:
    case Tok::DqString:
        m_lx.advance();
        // A text may be followed by an index or a member, which is why it goes through
        // parsePostfix; numbers don't.
        return parsePostfix(constNode(Value(t.text), t.pos));
    case Tok::Ident:
        return parseIdentifier();
    case Tok::Symbol:
        if (t.is(u"(")) {
            m_lx.advance();
            // Parentheses leave no node of their own. The inner node comes back as it is, so an
            // array in parentheses still has its declaration in parsePostfix.
            const int inner = parseExpr();
            expectSymbol(u")");
            return parsePostfix(inner);
        }
        if (t.is(u"["))
            return parseSetConstructor(setOperand);
        if (t.is(u"<"))
            return parseAngleReference();
        if (t.is(u"@")) {
            // @Handler: a routine given as an event handler is named by its name
            // (b.OnClick := @ButtonClick is b.OnClick := 'ButtonClick')
            m_lx.advance();
            return constNode(Value(identifier(u"a routine name"_s)), t.pos);
        }
        break;
    case Tok::End:
        fail(u"Expected a value but found end of text"_s, t.pos);
    }
    // The message quotes the source text from the token's start to its end, so the reader sees it
    // as it was written.
    fail(u"Expected a value but found '%1'"_s.arg(m_p.exprs.text.mid(t.pos, t.end - t.pos)), t.pos);
}

// [a, b], [fsBold], ['a'..'z', '_']: a set (an array of its members). Outside "in", a lone
// field in brackets is the field's value: older templates write [ds."x"] in scripts as in memos.
int Compiler::parseSetConstructor(bool setOperand) {
    const int pos = tok().pos;
    m_lx.advance();
    // Holds a low and a high node for each item; a single value is entered twice. ['a'..'c', '_']
    // gives a, c, _, _.
    std::vector<int> pairs;
    bool ranges = false;
    if (!tok().is(u"]")) {
        for (;;) {
            const int low = parseExpr();
            int high = low;
            if (tok().is(u"..")) {
                m_lx.advance();
                high = parseExpr();
                ranges = true;
            }
            pairs.push_back(low);
            pairs.push_back(high);
            if (!tok().is(u","))
                break;
            m_lx.advance();
        }
    }
    expectSymbol(u"]");
    // Applies to exactly one item without a range. With two items, or after "in", the brackets
    // stay a set.
    if (!ranges && !setOperand && pairs.size() == 2 &&
        m_p.exprs.nodes[static_cast<size_t>(pairs[0])].op == Op::Field)
        return parsePostfix(pairs[0]);
    if (!ranges) {
        std::vector<int> items;
        // Without ranges both halves of a pair are the same node, so every second entry is enough.
        // Empty brackets give a node without arguments.
        for (size_t k = 0; k < pairs.size(); k += 2)
            items.push_back(pairs[k]);
        Node n;
        n.op = Op::ArrayCtor;
        n.pos = pos;
        return addArgs(std::move(n), items);
    }
    bool constant = true;
    std::vector<Value> values;
    for (int node : pairs) {
        const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
        // Once false it stays false, and values is then incomplete and unused. A negative bound is
        // a Unary node and not a constant, so [-1..5] takes the run-time way below.
        constant = constant && n.op == Op::Const;
        if (constant)
            values.push_back(n.value);
    }
    if (constant) {
        try {
            // A set of constants is built once, here, and becomes a constant itself.
            return constNode(setFromRanges(values), pos);
        } catch (Error& e) {
            // The error is given the place of the opening bracket in the script and goes on to the
            // caller.
            e.setPosition(pos);
            throw;
        }
    }
    // The pairs are passed on in the same low, high order that setFromRanges gets above.
    return scriptCall(CallKind::SetCtor, -1, u"[]"_s, pos, pairs);
}

// The dataset and field names go into the table of fields and the node refers to them by index.
// Each mention adds an entry, even for a field already listed.
int Compiler::fieldNode(const QString& dataset, const QString& field, int pos) {
    expr::FieldRef& f = m_p.exprs.fields.emplace_back();
    f.dataset = dataset;
    f.field = field;
    f.position = pos;
    Node n;
    n.op = Op::Field;
    n.pos = pos;
    n.ref = static_cast<int>(m_p.exprs.fields.size()) - 1;
    return m_p.exprs.add(std::move(n));
}

// Tries the script's variables, then the system variables. Any other name goes into the names
// table and is not an error here; the spelling as written is kept beside the upper-case form.
int Compiler::nameNode(const QString& name, int pos) {
    const QString upper = name.toUpper();
    Node n;
    n.pos = pos;
    Op op;
    int slot = -1;
    expr::SystemVariable sv;
    if (resolveVariable(upper, op, slot)) {
        n.op = op;
        n.ref = slot;
    } else if (expr::systemVariableFromName(name, sv)) {
        n.op = Op::SysVar;
        n.sub = static_cast<quint8>(sv);
    } else {
        expr::NameRef& r = m_p.exprs.names.emplace_back();
        r.name = name;
        r.upper = upper;
        r.position = pos;
        n.op = Op::Name;
        n.ref = static_cast<int>(m_p.exprs.names.size()) - 1;
    }
    return m_p.exprs.add(std::move(n));
}

// <ds."field">, <ds.field>, <Variable>, <expression with a call>
int Compiler::parseAngleReference() {
    const int pos = tok().pos;
    QString content;
    int cpos = 0;
    // cpos receives the offset of the content within the whole script, which the sub-lexer below
    // needs.
    if (!m_lx.readAngleReference(content, cpos))
        fail(u"'<' of a field or variable is not closed with '>'"_s, pos);
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        fail(u"Empty reference '<>'"_s, pos);
    const qsizetype quote = trimmed.indexOf(u'"');
    if (quote > 0) {
        const QString head = trimmed.left(quote).trimmed();
        // For ds."Name" the quote is at 3 and the size is 9, so the field is the 4 characters from
        // 4 on. The last test refuses a lone quote, as in ds.", which would otherwise serve as
        // both opening and closing one.
        if (head.endsWith(u'.') && trimmed.endsWith(u'"') && trimmed.size() > quote + 1)
            return fieldNode(head.chopped(1).trimmed(),
                             trimmed.mid(quote + 1, trimmed.size() - quote - 2), pos);
        fail(u"Bad field reference <%1>"_s.arg(trimmed), pos);
    }
    if (trimmed.contains(u'(')) {
        // <COUNT(MasterData2)>, <SUM(<ds."x">, MasterData1)>: an expression in angle brackets
        const int end = cpos + static_cast<int>(content.size());
        // The sub-lexer runs over a window of the script's text and not over a copy, so the
        // positions in nodes and errors stay offsets of the script.
        Lexer sub(m_p.exprs.text, cpos, end);
        expr::detail::Parser parser(sub, m_p.exprs, this);
        const int node = parser.parseExpression();
        // The whole content must be one expression; anything left after it is an error.
        if (sub.current().kind != Tok::End)
            fail(u"Unexpected '%1'"_s.arg(
                     m_p.exprs.text.mid(sub.current().pos, sub.current().end - sub.current().pos)),
                 sub.current().pos);
        return node;
    }
    const qsizetype dot = trimmed.indexOf(u'.');
    // Split at the first dot, so <a.b.c> is the field b.c of a. A dot at either end doesn't split,
    // and the text is then looked up as a name.
    if (dot > 0 && dot + 1 < trimmed.size())
        return fieldNode(trimmed.left(dot).trimmed(), trimmed.mid(dot + 1).trimmed(), pos);
    return nameNode(trimmed, pos);
}

// The order of the tests decides which meaning a name gets: quoted field, call, script variable,
// script routine, constant, and last the names that "with" objects may override. A variable of the
// script thus hides a constant of the same name.
int Compiler::parseIdentifier() {
    const Token t = tok();
    if (isReservedWord(t.upper))
        fail(u"Expected a value but found '%1'"_s.arg(t.text), t.pos);
    m_lx.advance();
    // The token after the dot must be in double quotes. Otherwise the dot is left for
    // parsePostfix, which reads a member.
    if (tok().is(u".") && m_lx.peek().kind == Tok::DqString) { // ds."field"
        m_lx.advance();
        const Token f = tok();
        m_lx.advance();
        return fieldNode(t.text, f.text, t.pos);
    }
    if (tok().is(u"("))
        return parsePostfix(parseCall(t));
    Op op;
    int slot = -1;
    if (resolveVariable(t.upper, op, slot)) {
        Node n;
        n.op = op;
        n.ref = slot;
        n.pos = t.pos;
        return parsePostfix(m_p.exprs.add(std::move(n)));
    }
    int routine = -1;
    // A routine named without parentheses is a call with no arguments.
    if (resolveRoutine(t.upper, routine))
        return parsePostfix(scriptCall(CallKind::Routine, routine, t.text, t.pos, {}));
    Value constant;
    if (expr::detail::findConstant(t.upper, constant) || systemColour(t.upper, constant))
        return constNode(constant, t.pos);
    if (t.upper == u"EXCEPTIONMESSAGE"_s)
        return scriptCall(CallKind::ExceptionMessage, -1, t.text, t.pos, {});
    int fallback = -1;
    expr::SystemVariable sv;
    const int b = expr::detail::findBuiltin(t.upper);
    if (expr::systemVariableFromName(t.text, sv)) {
        Node n;
        n.op = Op::SysVar;
        n.sub = static_cast<quint8>(sv);
        n.pos = t.pos;
        fallback = m_p.exprs.add(std::move(n));
    } else if (b >= 0 && expr::detail::builtin(b).minArgs == 0) {
        Node n;
        n.op = Op::Builtin;
        n.ref = b;
        n.pos = t.pos;
        n.name = t.text;
        fallback = addArgs(std::move(n), {});
    } else {
        fallback = nameNode(t.text, t.pos);
    }
    // Names settled further up have returned already, so members of "with" objects compete just
    // with system variables, built-ins and unknown names.
    if (!m_with.empty())
        return parsePostfix(withName(t, fallback, {}, false));
    return parsePostfix(fallback);
}

// Offset after the ')' that closes the '(' at openPos.
int Compiler::skipToClose(int openPos) const {
    // Reading tokens instead of characters keeps a bracket inside a text from being counted. m_lx
    // doesn't move.
    Lexer scan(m_p.exprs.text, openPos);
    int depth = 0;
    while (scan.current().kind != Tok::End) {
        // Both kinds of brackets share one count: in SUM(a[f(1)], b) it goes 1, 2, 3, 2, 1, 0.
        if (scan.current().is(u"(") || scan.current().is(u"["))
            ++depth;
        else if (scan.current().is(u")") || scan.current().is(u"]")) {
            if (--depth == 0)
                return scan.current().end;
        }
        scan.advance();
    }
    fail(u"'(' is not closed"_s, openPos);
}

// An aggregate (SUM(<x>, MasterData1), Min(a, b)) read by the parser of memo expressions,
// which knows their forms; the script's variables resolve through this compiler.
int Compiler::parseDelegated(int start) {
    // The current token must be the "(" after the name. start is the offset of the name itself, so
    // the memo parser sees the complete call.
    const int end = skipToClose(tok().pos);
    Lexer sub(m_p.exprs.text, start, end);
    expr::detail::Parser parser(sub, m_p.exprs, this);
    const int node = parser.parseExpression();
    if (sub.current().kind != Tok::End)
        fail(u"Unexpected '%1'"_s.arg(
                 m_p.exprs.text.mid(sub.current().pos, sub.current().end - sub.current().pos)),
             sub.current().pos);
    // The main lexer hasn't read the arguments; it is moved behind the ")" here, or they would be
    // parsed a second time.
    m_lx.reset(end);
    return node;
}

// Tries the script's routines first, so these may replace a function of any other kind. Then come
// aggregates, IIF, bounds of static arrays, built-ins and the script library; what is left becomes
// a UserCall. The number of arguments for a script routine isn't checked here.
int Compiler::parseCall(const Token& name) {
    // tok() is '('
    int routine = -1;
    if (resolveRoutine(name.upper, routine)) {
        m_lx.advance();
        std::vector<int> args;
        parseArguments(args, u")");
        return scriptCall(CallKind::Routine, routine, name.text, name.pos, args);
    }
    // Decided before the "(" is consumed, because parseDelegated starts from it and reads the
    // arguments itself.
    if (isAggregateName(name.upper))
        return parseDelegated(name.pos);
    m_lx.advance();
    std::vector<int> args;
    parseArguments(args, u")");
    if (name.upper == u"IIF"_s) {
        if (args.size() != 3)
            fail(u"IIF needs 3 arguments"_s, name.pos);
        Node n;
        // The condition and both results are children a, b and c of the node, not entries of the
        // args pool.
        n.op = Op::Cond;
        n.pos = name.pos;
        n.a = args[0];
        n.b = args[1];
        n.c = args[2];
        return m_p.exprs.add(std::move(n));
    }
    if ((name.upper == u"HIGH"_s || name.upper == u"LOW"_s) && args.size() == 1) {
        // bounds of a static array are known now
        const VarDecl* d = declOf(args[0]);
        if (d && d->type.kind == TypeKind::StaticArray && !d->type.lows.empty()) {
            const qint64 low = d->type.lows[0];
            if (name.upper == u"LOW"_s)
                return constNode(Value(low), name.pos);
            // The start value of a static array has all its elements, so its size is the length of
            // the first dimension. For array[5..7] that is 5 + 3 - 1 = 7; an empty array gives one
            // less than its low bound.
            return constNode(Value(low + static_cast<qint64>(d->initial.items().size()) - 1),
                             name.pos);
        }
    }
    const int b = expr::detail::findBuiltin(name.upper);
    if (b >= 0) {
        const expr::detail::Builtin& fn = expr::detail::builtin(b);
        const int argc = static_cast<int>(args.size());
        // A negative maxArgs means no upper limit.
        if (argc < fn.minArgs || (fn.maxArgs >= 0 && argc > fn.maxArgs))
            fail(u"Wrong number of arguments for %1"_s.arg(QString::fromUtf16(fn.name)), name.pos);
        Node n;
        n.op = Op::Builtin;
        n.ref = b;
        n.pos = name.pos;
        n.name = name.text;
        return addArgs(std::move(n), args);
    }
    // Reached when no built-in has the name, so a built-in hides a library function called the
    // same.
    const int r = findRtl(name.upper);
    if (r >= 0) {
        const RtlFunction& fn = rtl(r);
        const int argc = static_cast<int>(args.size());
        if (argc < fn.minArgs || argc > fn.maxArgs)
            fail(u"Wrong number of arguments for %1"_s.arg(name.text), name.pos);
        return scriptCall(CallKind::Rtl, r, name.text, name.pos, args);
    }
    if (name.upper == u"EXCEPTIONMESSAGE"_s && args.empty())
        return scriptCall(CallKind::ExceptionMessage, -1, name.text, name.pos, {});
    // An unknown function is not an error here: it is listed with its position, and the node
    // refers to that entry.
    expr::FunctionRef& f = m_p.exprs.functions.emplace_back();
    f.name = name.text;
    f.upper = name.upper;
    f.position = name.pos;
    Node n;
    n.op = Op::UserCall;
    n.ref = static_cast<int>(m_p.exprs.functions.size()) - 1;
    n.pos = name.pos;
    n.name = name.text;
    const int call = addArgs(std::move(n), args);
    // The name may be a method of a "with" object. The finished call is the fallback, and both
    // nodes use the same argument nodes.
    if (!m_with.empty())
        return withName(name, call, args, true);
    return call;
}

// Appends the node of each argument and consumes the closing symbol, which the caller names; an
// empty list adds nothing. Calls, indexes and the element lists of typed constants are read by it.
void Compiler::parseArguments(std::vector<int>& args, QStringView close) {
    // the opening symbol has been consumed
    if (tok().is(close)) {
        m_lx.advance();
        return;
    }
    for (;;) {
        if (tok().is(u"..") || tok().kind == Tok::End)
            fail(u"Expected a value"_s, tok().pos);
        args.push_back(parseExpr());
        if (tok().is(u",")) {
            m_lx.advance();
            continue;
        }
        expectSymbol(close);
        return;
    }
}

// Wraps the node in one more node for each member, call or index that follows, so a.b[1] is an
// index of a member of a. decl is the declaration of the variable at the start and is dropped as
// soon as a member is taken.
int Compiler::parsePostfix(int node) {
    const VarDecl* decl = declOf(node);
    size_t dim = 0; // array dimension the next index selects
    for (;;) {
        const Token& t = tok();
        if (t.is(u".")) {
            m_lx.advance();
            const Token m = tok();
            if (m.kind != Tok::Ident)
                fail(u"Expected a property name after '.'"_s, m.pos);
            m_lx.advance();
            if (decl && decl->type.kind == TypeKind::Exception) {
                // on E: Exception do ... E.Message: the variable holds the message
                if (m.upper == u"MESSAGE"_s)
                    continue;
                if (m.upper == u"CLASSNAME"_s) {
                    node = constNode(Value(u"Exception"_s), m.pos);
                    decl = nullptr;
                    continue;
                }
            }
            // The type of a member isn't known, so an index after it counts from 0.
            decl = nullptr;
            Node n;
            n.pos = m.pos;
            n.a = node;
            n.name = m.text;
            if (tok().is(u"(")) {
                m_lx.advance();
                std::vector<int> args;
                parseArguments(args, u")");
                n.op = Op::Method;
                node = addArgs(std::move(n), args);
            } else {
                n.op = Op::Member;
                node = m_p.exprs.add(std::move(n));
            }
        } else if (t.is(u"[")) {
            const int pos = t.pos;
            m_lx.advance();
            std::vector<int> args;
            parseArguments(args, u"]");
            if (args.empty())
                fail(u"Expected an index"_s, pos);
            const bool array = decl && (decl->type.kind == TypeKind::StaticArray ||
                                        decl->type.kind == TypeKind::DynamicArray);
            // Several indexes on something not declared as an array stay together in one node,
            // since they are the parameters of one indexed property.
            if (!array && args.size() > 1) { // Report.Variables['a', 'b'] and the like
                Node n;
                n.op = Op::Index;
                n.pos = pos;
                n.a = node;
                node = addArgs(std::move(n), args);
                continue;
            }
            for (int index : args) {
                // a[i, j] is a[i][j]; arrays declared with a low bound other than 0 count
                // from it
                const qint64 low = array && dim < decl->type.lows.size() ? decl->type.lows[dim] : 0;
                // dim goes on counting from one pair of brackets to the next, so a[2][1] builds
                // the same tree as a[2, 1].
                ++dim;
                Node n;
                n.pos = pos;
                n.a = node;
                if (low != 0) {
                    n.op = Op::ScriptCall;
                    n.sub = static_cast<quint8>(CallKind::Element);
                    n.b = index;
                    n.ref = static_cast<int>(low);
                    node = m_p.exprs.add(std::move(n));
                } else {
                    n.op = Op::Index;
                    node = addArgs(std::move(n), {index});
                }
            }
        } else if (t.is(u"^") || t.is(u"@")) {
            // This is "@" after an operand; before a routine name it is read by parsePrimary.
            fail(u"Pointers are not supported"_s, t.pos);
        } else {
            return node;
        }
    }
}

} // namespace engine::script::detail
