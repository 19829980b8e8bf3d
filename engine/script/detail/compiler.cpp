#include "engine/expr/detail/lexer.h"
#include "engine/expr/detail/parser.h"
#include "engine/expr/error.h"
#include "engine/script/detail/program.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Error;
using expr::Value;
using expr::detail::Lexer;
using expr::detail::NameResolver;
using expr::detail::Node;
using expr::detail::Op;
using expr::detail::Parser;
using expr::detail::Tok;
using expr::detail::Token;

void Program::lineOf(int pos, int& line, int& column) const {
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos);
    const auto index = static_cast<int>(it - lineStarts.begin()) - 1;
    line = std::max(index, 0) + 1;
    column = pos - (index >= 0 ? lineStarts[static_cast<size_t>(index)] : 0);
}

namespace {

Value initialValueOf(const QString& upperType) {
    static const char16_t* const ints[] = {u"INTEGER",  u"LONGINT",  u"CARDINAL", u"WORD",
                                           u"BYTE",     u"SMALLINT", u"SHORTINT", u"INT64",
                                           u"LONGWORD", u"DWORD"};
    static const char16_t* const floats[] = {u"REAL", u"DOUBLE", u"EXTENDED", u"SINGLE",
                                             u"CURRENCY"};
    static const char16_t* const strings[] = {
        u"STRING", u"CHAR", u"WIDESTRING", u"ANSISTRING", u"WIDECHAR", u"ANSICHAR", u"SHORTSTRING"};
    for (const char16_t* t : ints)
        if (upperType == QStringView(t))
            return Value(0);
    for (const char16_t* t : floats)
        if (upperType == QStringView(t))
            return Value(0.0);
    for (const char16_t* t : strings)
        if (upperType == QStringView(t))
            return Value(QString());
    if (upperType == u"BOOLEAN"_s)
        return Value(false);
    if (upperType == u"TDATETIME"_s || upperType == u"TDATE"_s || upperType == u"TTIME"_s)
        return Value::dateTime(0);
    return Value();
}

// Built-in procedures whose arguments receive values (Inc(x), DecodeDate(d, y, m, d), ...).
struct VarProcSpec {
    const char16_t* name;
    VarProc proc;
    int minArgs, maxArgs;
};

const VarProcSpec kVarProcs[] = {{u"INC", VarProc::Inc, 1, 2},
                                 {u"DEC", VarProc::Dec, 1, 2},
                                 {u"DECODEDATE", VarProc::DecodeDate, 4, 4},
                                 {u"DECODETIME", VarProc::DecodeTime, 5, 5},
                                 {u"DELETE", VarProc::Delete, 3, 3},
                                 {u"INSERT", VarProc::Insert, 3, 3}};

// Which arguments of a procedure receive a value.
std::vector<int> outArguments(VarProc proc) {
    switch (proc) {
    case VarProc::Inc:
    case VarProc::Dec:
        return {0};
    case VarProc::DecodeDate:
        return {1, 2, 3};
    case VarProc::DecodeTime:
        return {1, 2, 3, 4};
    case VarProc::Delete:
        return {0};
    case VarProc::Insert:
        return {1};
    }
    return {};
}

class Compiler : public NameResolver {
public:
    explicit Compiler(Program& p) : m_p(p), m_lx(p.exprs.text), m_parser(m_lx, p.exprs, this) {}

    void compile();

    bool resolveVariable(const QString& upper, Op& op, int& slot) override {
        if (m_routine) {
            for (size_t k = 0; k < m_routine->locals.size(); ++k) {
                if (m_routine->locals[k].name.compare(upper, Qt::CaseInsensitive) == 0) {
                    op = Op::Local;
                    slot = static_cast<int>(k);
                    return true;
                }
            }
        }
        const auto it = m_p.globalIndex.constFind(upper);
        if (it != m_p.globalIndex.constEnd()) {
            op = Op::Global;
            slot = it.value();
            return true;
        }
        return false;
    }

    bool resolveRoutine(const QString& upper, int& index) override {
        const auto it = m_p.routineIndex.constFind(upper);
        if (it == m_p.routineIndex.constEnd())
            return false;
        index = it.value();
        return true;
    }

private:
    const Token& tok() const { return m_lx.current(); }
    [[noreturn]] void fail(const QString& message, int pos) const { throw Error(message, pos); }
    [[noreturn]] void unexpected(const QString& expected) const {
        const Token& t = tok();
        const QString found = t.kind == Tok::End
                                  ? u"end of script"_s
                                  : u"'%1'"_s.arg(m_p.exprs.text.mid(t.pos, t.end - t.pos));
        fail(u"Expected %1 but found %2"_s.arg(expected, found), t.pos);
    }
    void expectSymbol(QStringView s) {
        if (!tok().is(s))
            unexpected(u"'%1'"_s.arg(s.toString()));
        m_lx.advance();
    }
    void expectWord(QStringView upper, const QString& shown) {
        if (!tok().isWord(upper))
            unexpected(u"'%1'"_s.arg(shown));
        m_lx.advance();
    }
    QString identifier(const QString& what) {
        if (tok().kind != Tok::Ident)
            unexpected(what);
        QString s = tok().text;
        m_lx.advance();
        return s;
    }
    bool atWord(QStringView upper) const { return tok().isWord(upper); }

    void collectRoutineNames();
    void scanRoutineNames();
    void parseVarSection(std::vector<VarDecl>& into, QHash<QString, int>* index, bool global);
    void parseConstSection(std::vector<VarDecl>& into, QHash<QString, int>* index);
    QString parseType();
    void parseRoutine();
    int parseBlock(); // begin ... end
    int parseStatement();
    int parseIf(Stmt s);
    int parseWhile(Stmt s);
    int parseRepeat(Stmt s);
    int parseFor(Stmt s);
    int parseCase(Stmt s);
    int parseTry(Stmt s);
    const VarProcSpec* varProcAt(const QString& upper);
    int parseVarProc(Stmt s, const Token& t, const VarProcSpec& vp);
    int parseResultAssign(Stmt s, const Token& t);
    int parseExprStatement(Stmt s);
    int hostProcedureCall(int nameNode);
    int m_nesting = 0; // statements being parsed inside each other
    void parseStatementList(std::vector<int>& out, std::initializer_list<QStringView> enders);
    int parseExpr() { return m_parser.parseExpression(); }
    bool isAssignable(int node) const;

    Program& m_p;
    Lexer m_lx;
    Parser m_parser;
    Routine* m_routine = nullptr;
    int m_routineIndex = -1;
};

void Compiler::collectRoutineNames() {
    // Routines may be called before they are defined. Errors of the text are reported by the
    // parse that follows; the scan stops at the first one (e.g. text after "end.").
    try {
        scanRoutineNames();
    } catch (const Error&) {
    }
}

void Compiler::scanRoutineNames() {
    Lexer scan(m_p.exprs.text);
    while (scan.current().kind != Tok::End) {
        if (scan.current().isWord(u"PROCEDURE") || scan.current().isWord(u"FUNCTION")) {
            const bool isFunction = scan.current().isWord(u"FUNCTION");
            const int pos = scan.current().pos;
            scan.advance();
            if (scan.current().kind == Tok::Ident &&
                !m_p.routineIndex.contains(scan.current().upper)) {
                Routine r;
                r.name = scan.current().text;
                r.upper = scan.current().upper;
                r.isFunction = isFunction;
                r.pos = pos;
                m_p.routines.push_back(std::move(r));
                m_p.routineIndex.insert(scan.current().upper,
                                        static_cast<int>(m_p.routines.size()) - 1);
            }
        }
        scan.advance();
    }
}

QString Compiler::parseType() {
    if (atWord(u"ARRAY") || atWord(u"RECORD") || atWord(u"SET") || atWord(u"CLASS"))
        fail(u"Type '%1' is not supported"_s.arg(tok().text), tok().pos);
    QString t = identifier(u"a type"_s);
    while (tok().is(u".")) { // unit-qualified names
        m_lx.advance();
        t = identifier(u"a type"_s);
    }
    return t.toUpper();
}

void Compiler::parseVarSection(std::vector<VarDecl>& into, QHash<QString, int>* index,
                               bool global) {
    // after 'var': name {, name} : type [= value] ; ...
    while (tok().kind == Tok::Ident && !atWord(u"BEGIN") && !atWord(u"PROCEDURE") &&
           !atWord(u"FUNCTION") && !atWord(u"VAR") && !atWord(u"CONST")) {
        std::vector<std::pair<QString, int>> names;
        names.emplace_back(tok().text, tok().pos);
        m_lx.advance();
        while (tok().is(u",")) {
            m_lx.advance();
            const int pos = tok().pos;
            names.emplace_back(identifier(u"a variable name"_s), pos);
        }
        expectSymbol(u":");
        const Value initial = initialValueOf(parseType());
        int initExpr = -1;
        if (tok().is(u"=")) {
            if (!global)
                fail(u"Local variables cannot have an initial value"_s, tok().pos);
            m_lx.advance();
            initExpr = parseExpr();
        }
        expectSymbol(u";");
        for (const auto& [name, pos] : names) {
            const QString upper = name.toUpper();
            if (index && index->contains(upper))
                fail(u"'%1' is declared twice"_s.arg(name), pos);
            if (!index) {
                for (const VarDecl& d : into)
                    if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                        fail(u"'%1' is declared twice"_s.arg(name), pos);
            }
            into.push_back({name, initial, initExpr});
            if (index)
                index->insert(upper, static_cast<int>(into.size()) - 1);
        }
    }
}

void Compiler::parseConstSection(std::vector<VarDecl>& into, QHash<QString, int>* index) {
    while (tok().kind == Tok::Ident && !atWord(u"BEGIN") && !atWord(u"PROCEDURE") &&
           !atWord(u"FUNCTION") && !atWord(u"VAR") && !atWord(u"CONST")) {
        const QString name = tok().text;
        m_lx.advance();
        Value initial;
        if (tok().is(u":")) {
            m_lx.advance();
            initial = initialValueOf(parseType());
        }
        expectSymbol(u"=");
        const int initExpr = parseExpr();
        expectSymbol(u";");
        into.push_back({name, initial, initExpr});
        if (index)
            index->insert(name.toUpper(), static_cast<int>(into.size()) - 1);
    }
}

void Compiler::parseRoutine() {
    const bool isFunction = atWord(u"FUNCTION");
    m_lx.advance();
    const int namePos = tok().pos;
    const QString name = identifier(u"a routine name"_s);
    m_routineIndex = m_p.routineIndex.value(name.toUpper(), -1);
    Routine& r = m_p.routines[static_cast<size_t>(m_routineIndex)];
    if (r.defined)
        fail(u"Routine '%1' is defined twice"_s.arg(name), namePos);
    r.defined = true;
    r.isFunction = isFunction;
    m_routine = &r;
    if (tok().is(u"(")) {
        m_lx.advance();
        while (!tok().is(u")")) {
            bool isVar = false;
            if (atWord(u"VAR") || atWord(u"OUT")) {
                isVar = true;
                m_lx.advance();
            } else if (atWord(u"CONST")) {
                m_lx.advance();
            }
            std::vector<QString> group{identifier(u"a parameter name"_s)};
            while (tok().is(u",")) {
                m_lx.advance();
                group.push_back(identifier(u"a parameter name"_s));
            }
            Value initial;
            if (tok().is(u":")) {
                m_lx.advance();
                initial = initialValueOf(parseType());
            }
            for (const QString& p : group) {
                r.locals.push_back({p, initial, -1});
                r.varParams.push_back(isVar);
            }
            if (tok().is(u";")) {
                m_lx.advance();
                continue;
            }
            if (!tok().is(u")"))
                unexpected(u"';' or ')'"_s);
        }
        m_lx.advance();
    }
    r.paramCount = static_cast<int>(r.locals.size());
    if (isFunction) {
        expectSymbol(u":");
        r.locals.push_back({u"Result"_s, initialValueOf(parseType()), -1});
        r.resultSlot = static_cast<int>(r.locals.size()) - 1;
    }
    expectSymbol(u";");
    if (atWord(u"FORWARD"))
        fail(u"Forward declarations are not supported"_s, tok().pos);
    for (;;) {
        if (atWord(u"VAR")) {
            m_lx.advance();
            parseVarSection(r.locals, nullptr, false);
        } else if (atWord(u"CONST")) {
            m_lx.advance();
            // a local constant is a local variable with its value set on entry
            const size_t first = r.locals.size();
            parseConstSection(r.locals, nullptr);
            for (size_t k = first; k < r.locals.size(); ++k) {
                const Node& n = m_p.exprs.nodes[static_cast<size_t>(r.locals[k].initExpr)];
                if (n.op != Op::Const)
                    fail(u"A local constant must be a plain value"_s, n.pos);
                r.locals[k].initial = n.value;
                r.locals[k].initExpr = -1;
            }
        } else if (atWord(u"PROCEDURE") || atWord(u"FUNCTION")) {
            fail(u"Nested routines are not supported"_s, tok().pos);
        } else {
            break;
        }
    }
    r.body = parseBlock();
    expectSymbol(u";");
    m_routine = nullptr;
    m_routineIndex = -1;
}

int Compiler::parseBlock() {
    const int pos = tok().pos;
    expectWord(u"BEGIN", u"begin"_s);
    Stmt s;
    s.kind = StmtKind::Block;
    s.pos = pos;
    parseStatementList(s.children, {u"END"});
    expectWord(u"END", u"end"_s);
    return m_p.addStmt(std::move(s));
}

void Compiler::parseStatementList(std::vector<int>& out,
                                  std::initializer_list<QStringView> enders) {
    auto atEnd = [&] {
        for (QStringView e : enders)
            if (tok().isWord(e))
                return true;
        return false;
    };
    for (;;) {
        if (atEnd())
            return;
        if (tok().kind == Tok::End)
            unexpected(u"'end'"_s);
        out.push_back(parseStatement());
        if (tok().is(u";")) {
            m_lx.advance();
            continue;
        }
        if (atEnd())
            return;
        unexpected(u"';'"_s);
    }
}

bool Compiler::isAssignable(int node) const {
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    return n.op == Op::Local || n.op == Op::Global || n.op == Op::Member || n.op == Op::Index;
}

int Compiler::parseStatement() {
    // Statements inside each other (begin, if, loops) recurse: bounded like expressions.
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
    } nest(m_nesting);
    if (m_nesting > 400)
        fail(u"Statements nested too deeply"_s, tok().pos);
    Stmt s;
    s.pos = tok().pos;
    const Token t = tok();
    if (t.is(u";") || t.isWord(u"END") || t.isWord(u"UNTIL") || t.isWord(u"ELSE") ||
        t.isWord(u"EXCEPT") || t.isWord(u"FINALLY")) {
        s.kind = StmtKind::Empty;
        return m_p.addStmt(std::move(s));
    }
    if (t.kind == Tok::Ident) {
        const QString& u = t.upper;
        if (u == u"BEGIN"_s)
            return parseBlock();
        if (u == u"IF"_s)
            return parseIf(std::move(s));
        if (u == u"WHILE"_s)
            return parseWhile(std::move(s));
        if (u == u"REPEAT"_s)
            return parseRepeat(std::move(s));
        if (u == u"FOR"_s)
            return parseFor(std::move(s));
        if (u == u"CASE"_s)
            return parseCase(std::move(s));
        if (u == u"TRY"_s)
            return parseTry(std::move(s));
        if (u == u"EXIT"_s || u == u"BREAK"_s || u == u"CONTINUE"_s) {
            m_lx.advance();
            s.kind = u == u"EXIT"_s    ? StmtKind::Exit
                     : u == u"BREAK"_s ? StmtKind::Break
                                       : StmtKind::Continue;
            return m_p.addStmt(std::move(s));
        }
        if (u == u"WITH"_s || u == u"RAISE"_s || u == u"GOTO"_s || u == u"ASM"_s)
            fail(u"'%1' is not supported"_s.arg(t.text), t.pos);
        if (const VarProcSpec* vp = varProcAt(u))
            return parseVarProc(std::move(s), t, *vp);
        // FunctionName := value inside that function sets its result
        if (m_routine && m_routine->isFunction && u == m_routine->upper && m_lx.peek().is(u":="))
            return parseResultAssign(std::move(s), t);
    }
    return parseExprStatement(std::move(s));
}

int Compiler::parseIf(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::If;
    s.expr = parseExpr();
    expectWord(u"THEN", u"then"_s);
    s.children.push_back(parseStatement());
    if (atWord(u"ELSE")) {
        m_lx.advance();
        s.children.push_back(parseStatement());
    } else {
        s.children.push_back(-1);
    }
    return m_p.addStmt(std::move(s));
}

int Compiler::parseWhile(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::While;
    s.expr = parseExpr();
    expectWord(u"DO", u"do"_s);
    s.children.push_back(parseStatement());
    return m_p.addStmt(std::move(s));
}

int Compiler::parseRepeat(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Repeat;
    parseStatementList(s.children, {u"UNTIL"});
    expectWord(u"UNTIL", u"until"_s);
    s.expr = parseExpr();
    return m_p.addStmt(std::move(s));
}

int Compiler::parseFor(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::For;
    const int varPos = tok().pos;
    s.target = parseExpr();
    const Node& v = m_p.exprs.nodes[static_cast<size_t>(s.target)];
    if (v.op != Op::Local && v.op != Op::Global)
        fail(u"The loop variable must be a variable of the script"_s, varPos);
    expectSymbol(u":=");
    s.expr = parseExpr();
    if (atWord(u"DOWNTO"))
        s.flag = true;
    else if (!atWord(u"TO"))
        unexpected(u"'to' or 'downto'"_s);
    m_lx.advance();
    s.expr2 = parseExpr();
    expectWord(u"DO", u"do"_s);
    s.children.push_back(parseStatement());
    return m_p.addStmt(std::move(s));
}

int Compiler::parseCase(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Case;
    s.expr = parseExpr();
    expectWord(u"OF", u"of"_s);
    while (!atWord(u"END") && !atWord(u"ELSE")) {
        CaseBranch b;
        for (;;) {
            b.values.push_back(parseExpr());
            if (tok().is(u".."))
                fail(u"Ranges in case labels are not supported"_s, tok().pos);
            if (!tok().is(u","))
                break;
            m_lx.advance();
        }
        expectSymbol(u":");
        b.stmt = parseStatement();
        s.branches.push_back(std::move(b));
        if (tok().is(u";"))
            m_lx.advance();
        else if (!atWord(u"END") && !atWord(u"ELSE"))
            unexpected(u"';'"_s);
    }
    if (atWord(u"ELSE")) {
        m_lx.advance();
        Stmt e;
        e.kind = StmtKind::Block;
        e.pos = tok().pos;
        parseStatementList(e.children, {u"END"});
        s.elseStmt = m_p.addStmt(std::move(e));
    }
    expectWord(u"END", u"end"_s);
    return m_p.addStmt(std::move(s));
}

int Compiler::parseTry(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Try;
    Stmt body;
    body.kind = StmtKind::Block;
    body.pos = tok().pos;
    parseStatementList(body.children, {u"EXCEPT", u"FINALLY"});
    s.flag = atWord(u"FINALLY");
    m_lx.advance();
    if (atWord(u"ON"))
        fail(u"'on ... do' exception handlers are not supported"_s, tok().pos);
    Stmt handler;
    handler.kind = StmtKind::Block;
    handler.pos = tok().pos;
    parseStatementList(handler.children, {u"END"});
    expectWord(u"END", u"end"_s);
    s.children.push_back(m_p.addStmt(std::move(body)));
    s.children.push_back(m_p.addStmt(std::move(handler)));
    return m_p.addStmt(std::move(s));
}

// The built-in procedure with variable arguments that the current token calls, if any: a
// routine of the script with the same name hides it.
const VarProcSpec* Compiler::varProcAt(const QString& upper) {
    for (const VarProcSpec& vp : kVarProcs) {
        if (upper == QStringView(vp.name) && m_lx.peek().is(u"(") &&
            !m_p.routineIndex.contains(upper))
            return &vp;
    }
    return nullptr;
}

// Inc(x), DecodeDate(d, y, m, d) ...: the arguments that receive a value must be variables.
int Compiler::parseVarProc(Stmt s, const Token& t, const VarProcSpec& vp) {
    m_lx.advance();
    m_lx.advance();
    s.kind = StmtKind::VarProc;
    s.sub = static_cast<quint8>(vp.proc);
    for (;;) {
        s.args.push_back(parseExpr());
        if (!tok().is(u","))
            break;
        m_lx.advance();
    }
    expectSymbol(u")");
    const int n = static_cast<int>(s.args.size());
    if (n < vp.minArgs || n > vp.maxArgs)
        fail(u"Wrong number of arguments for %1"_s.arg(t.text), t.pos);
    for (int k : outArguments(vp.proc)) {
        const Node& a = m_p.exprs.nodes[static_cast<size_t>(s.args[static_cast<size_t>(k)])];
        if (a.op != Op::Local && a.op != Op::Global)
            fail(u"Argument %1 of %2 must be a variable"_s.arg(k + 1).arg(t.text), a.pos);
    }
    return m_p.addStmt(std::move(s));
}

// FunctionName := value inside that function: an assignment to its Result.
int Compiler::parseResultAssign(Stmt s, const Token& t) {
    m_lx.advance();
    m_lx.advance();
    Node n;
    n.op = Op::Local;
    n.ref = m_routine->resultSlot;
    n.pos = t.pos;
    s.kind = StmtKind::Assign;
    s.target = m_p.exprs.add(std::move(n));
    s.expr = parseExpr();
    return m_p.addStmt(std::move(s));
}

// An assignment, or a call: of a routine, a function, a method, or of a procedure of the host
// named without arguments.
int Compiler::parseExprStatement(Stmt s) {
    const int node = parseExpr();
    if (tok().is(u":=")) {
        if (!isAssignable(node)) {
            const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
            if (n.op == Op::Name)
                fail(u"Undeclared identifier '%1'"_s.arg(
                         m_p.exprs.names[static_cast<size_t>(n.ref)].name),
                     s.pos);
            fail(u"Cannot assign to this"_s, s.pos);
        }
        m_lx.advance();
        s.kind = StmtKind::Assign;
        s.target = node;
        s.expr = parseExpr();
        return m_p.addStmt(std::move(s));
    }
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    switch (n.op) {
    case Op::ScriptCall:
    case Op::Builtin:
    case Op::UserCall:
    case Op::Method:
    case Op::Member:
    case Op::Name:
    case Op::Cond:
        break;
    default:
        fail(u"Expected a statement"_s, s.pos);
    }
    s.kind = StmtKind::Call;
    s.expr = n.op == Op::Name ? hostProcedureCall(node) : node;
    return m_p.addStmt(std::move(s));
}

// A bare unknown name as a statement: a call of a procedure of the host without arguments.
int Compiler::hostProcedureCall(int nameNode) {
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(nameNode)];
    const expr::NameRef& r = m_p.exprs.names[static_cast<size_t>(n.ref)];
    expr::FunctionRef& f = m_p.exprs.functions.emplace_back();
    f.name = r.name;
    f.upper = r.upper;
    f.position = n.pos;
    Node call;
    call.op = Op::UserCall;
    call.ref = static_cast<int>(m_p.exprs.functions.size()) - 1;
    call.pos = n.pos;
    call.name = r.name;
    call.firstArg = 0;
    call.argc = 0;
    return m_p.exprs.add(std::move(call));
}

void Compiler::compile() {
    collectRoutineNames();
    if (atWord(u"PROGRAM")) {
        m_lx.advance();
        identifier(u"a program name"_s);
        expectSymbol(u";");
    }
    if (atWord(u"USES"))
        fail(u"'uses' is not supported"_s, tok().pos);
    for (;;) {
        if (atWord(u"VAR")) {
            m_lx.advance();
            parseVarSection(m_p.globals, &m_p.globalIndex, true);
        } else if (atWord(u"CONST")) {
            m_lx.advance();
            parseConstSection(m_p.globals, &m_p.globalIndex);
        } else if (atWord(u"PROCEDURE") || atWord(u"FUNCTION")) {
            parseRoutine();
        } else if (atWord(u"TYPE")) {
            fail(u"Type declarations are not supported"_s, tok().pos);
        } else {
            break;
        }
    }
    if (tok().kind == Tok::End)
        return; // no main block: nothing runs at start
    m_p.main = parseBlock();
    if (!tok().is(u"."))
        unexpected(u"'.' after the main block"_s);
    // anything after "end." is ignored
}

} // namespace

std::shared_ptr<Program> compileScript(const QString& source) {
    auto p = std::make_shared<Program>();
    p->exprs.text = source;
    p->exprs.constant = false;
    p->lineStarts.push_back(0);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == u'\n')
            p->lineStarts.push_back(static_cast<int>(i + 1));
        else if (source[i] == u'\r' && (i + 1 >= source.size() || source[i + 1] != u'\n'))
            p->lineStarts.push_back(static_cast<int>(i + 1));
    }
    try {
        Compiler c(*p);
        c.compile();
        for (const Routine& r : p->routines)
            if (!r.defined)
                throw Error(u"Routine '%1' is declared but has no body"_s.arg(r.name), r.pos);
    } catch (Error& e) {
        if (e.line() < 0 && e.position() >= 0) {
            int line = 0, column = 0;
            p->lineOf(e.position(), line, column);
            e.setLine(line);
            e.setPosition(column);
        }
        throw;
    }
    return p;
}

} // namespace engine::script::detail
