// Statements of scripts, and the compiler's entry.

#include "engine/script/detail/compiler.h"

#include "engine/expr/detail/builtins.h"
#include "engine/expr/detail/evaluator.h"
#include "engine/expr/error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Error;
using expr::Value;
using expr::detail::Node;
using expr::detail::Op;
using expr::detail::Tok;

void Program::lineOf(int pos, int& line, int& column) const {
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos);
    const auto index = static_cast<int>(it - lineStarts.begin()) - 1;
    line = std::max(index, 0) + 1;
    column = pos - (index >= 0 ? lineStarts[static_cast<size_t>(index)] : 0);
}

namespace {

// Built-in procedures whose arguments receive values (Inc(x), DecodeDate(d, y, m, d), ...).
struct VarProcSpec {
    // In upper case, because parseStatement() compares it as it is with the token's upper-case
    // text.
    const char16_t* name;
    VarProc proc;
    int minArgs, maxArgs;
    std::initializer_list<int> outs; // arguments that receive a value
};

// The indexes in outs count from zero and must stay below minArgs, since parseVarProc() checks
// only the argument count before it uses them. Insert, for example, writes into its second
// argument, index 1.
const VarProcSpec kVarProcs[] = {{u"INC", VarProc::Inc, 1, 2, {0}},
                                 {u"DEC", VarProc::Dec, 1, 2, {0}},
                                 {u"DECODEDATE", VarProc::DecodeDate, 4, 4, {1, 2, 3}},
                                 {u"DECODETIME", VarProc::DecodeTime, 5, 5, {1, 2, 3, 4}},
                                 {u"DELETE", VarProc::Delete, 3, 3, {0}},
                                 {u"INSERT", VarProc::Insert, 3, 3, {1}},
                                 {u"SETLENGTH", VarProc::SetLength, 2, 3, {0}},
                                 {u"INCLUDE", VarProc::Include, 2, 2, {0}},
                                 {u"EXCLUDE", VarProc::Exclude, 2, 2, {0}}};

} // namespace

// The lexer is built on the program's text, so p.exprs.text must be filled before a Compiler is
// made.
Compiler::Compiler(Program& p) : m_p(p), m_lx(p.exprs.text) {}

// Looks in the current frame, then among the globals, and leaves op and slot untouched when it
// returns false. The slot is the variable's index in its list. The global lookup needs the name in
// upper case, while locals are compared ignoring case.
bool Compiler::resolveVariable(const QString& upper, Op& op, int& slot) {
    const std::vector<VarDecl>& locals =
        m_routine >= 0 ? m_p.routines[static_cast<size_t>(m_routine)].locals : m_p.mainLocals;
    // from the last: a nested routine's names hide its parent's
    for (size_t k = locals.size(); k-- > 0;) {
        if (locals[k].name.compare(upper, Qt::CaseInsensitive) == 0) {
            op = Op::Local;
            slot = static_cast<int>(k);
            return true;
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

// Climbs from the routine being compiled through its parents, then tries the top-level routines,
// so the innermost match hides the others. In the main block m_routine is negative and the loop is
// skipped. On failure index keeps the caller's value.
bool Compiler::resolveRoutine(const QString& upper, int& index) {
    for (int r = m_routine; r >= 0; r = m_p.routines[static_cast<size_t>(r)].parent) {
        const auto it = m_p.routines[static_cast<size_t>(r)].nested.constFind(upper);
        if (it != m_p.routines[static_cast<size_t>(r)].nested.constEnd()) {
            index = it.value();
            return true;
        }
    }
    const auto it = m_p.routineIndex.constFind(upper);
    if (it == m_p.routineIndex.constEnd())
        return false;
    index = it.value();
    return true;
}

// pos is an offset into the whole source; compileScript() turns it into a line and column before
// the error leaves.
void Compiler::fail(const QString& message, int pos) const {
    throw Error(message, pos);
}

void Compiler::unexpected(const QString& expected) const {
    const Token& t = tok();
    // The text is cut from the source, so the message shows the token as the script spells it.
    const QString found = t.kind == Tok::End
                              ? u"end of script"_s
                              : u"'%1'"_s.arg(m_p.exprs.text.mid(t.pos, t.end - t.pos));
    fail(u"Expected %1 but found %2"_s.arg(expected, found), t.pos);
}

void Compiler::expectSymbol(QStringView s) {
    if (!tok().is(s))
        unexpected(u"'%1'"_s.arg(s.toString()));
    m_lx.advance();
}

// upper is what gets compared, shown is the spelling used in the message.
void Compiler::expectWord(QStringView upper, const QString& shown) {
    if (!tok().isWord(upper))
        unexpected(u"'%1'"_s.arg(shown));
    m_lx.advance();
}

QString Compiler::identifier(const QString& what) {
    if (tok().kind != Tok::Ident)
        unexpected(what);
    QString s = tok().text;
    m_lx.advance();
    return s;
}

// Any token that is not an identifier ends a section too, the end of the script included.
bool Compiler::atSectionEnd() const {
    return tok().kind != Tok::Ident || atWord(u"BEGIN") || atWord(u"PROCEDURE") ||
           atWord(u"FUNCTION") || atWord(u"VAR") || atWord(u"CONST") || atWord(u"TYPE");
}

// The reference points into m_p.routines when a routine is being compiled, so it must not be kept
// while routines are added.
std::vector<VarDecl>& Compiler::frameLocals() {
    return m_routine >= 0 ? m_p.routines[static_cast<size_t>(m_routine)].locals : m_p.mainLocals;
}

// Adds a variable to the current frame for the compiler's own use and returns its slot. Callers
// that need it out of a script's reach give it a name starting with \x01.
int Compiler::hiddenLocal(const QString& name, TypeInfo type) {
    std::vector<VarDecl>& locals = frameLocals();
    // Braced values are evaluated left to right, so type.initial is read before type is moved
    // from.
    locals.push_back({name, type.initial, -1, std::move(type)});
    return static_cast<int>(locals.size()) - 1;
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

// Stops in front of the ending word and leaves it there, so the caller can check which one it was
// and step over it.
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
        // Tested before each statement, so an unclosed block is reported as a missing 'end'
        // instead of as a bad expression.
        if (tok().kind == Tok::End)
            unexpected(u"'end'"_s);
        out.push_back(parseStatement());
        if (tok().is(u";")) {
            m_lx.advance();
            continue;
        }
        // The last statement needs no semicolon: in "begin a; b end" the word after b closes the
        // list.
        if (atEnd())
            return;
        unexpected(u"';'"_s);
    }
}

// Decides by the node's operation whether a value can be stored there. An unresolved name
// (Op::Name) does not pass, which lets parseExprStatement() report it as undeclared.
bool Compiler::isAssignable(int node) const {
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    if (n.op == Op::ScriptCall)
        return (n.sub == static_cast<quint8>(CallKind::WithName) && n.c == 0) ||
               n.sub == static_cast<quint8>(CallKind::Element);
    return n.op == Op::Local || n.op == Op::Global || n.op == Op::Member || n.op == Op::Index;
}

// Chooses the parser by the first word and returns the index of the added statement. A semicolon
// after the statement is left for the caller, since only the caller knows whether one is required
// there.
int Compiler::parseStatement() {
    // Statements inside each other (begin, if, loops) recurse: bounded like expressions.
    struct Nest {
        int& depth;
        explicit Nest(int& d) : depth(d) { ++depth; }
        // Runs on every return below and also when an error is thrown, so the depth always matches
        // the open calls.
        ~Nest() { --depth; }
    } nest(m_nesting);
    // The count already includes this statement: 400 still passes, 401 fails.
    if (m_nesting > 400)
        fail(u"Statements nested too deeply"_s, tok().pos);
    Stmt s;
    s.pos = tok().pos;
    // A copy, because its text and position are still needed after the lexer has moved on.
    const Token t = tok();
    // An empty statement does not consume the word that ended it. In "if a then else b" the then
    // branch is empty and parseIf() still finds its else.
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
        if (u == u"WITH"_s)
            return parseWith(std::move(s));
        if (u == u"RAISE"_s)
            return parseRaise(std::move(s));
        if (u == u"EXIT"_s)
            return parseExit(std::move(s));
        if (u == u"BREAK"_s || u == u"CONTINUE"_s) {
            m_lx.advance();
            s.kind = u == u"BREAK"_s ? StmtKind::Break : StmtKind::Continue;
            return m_p.addStmt(std::move(s));
        }
        if (u == u"GOTO"_s || u == u"ASM"_s)
            fail(u"'%1' is not supported"_s.arg(t.text), t.pos);
        int routine = -1;
        // A routine of the script hides the built-in procedure of the same name. Without the
        // parenthesis the word is left to the expression parser, so a variable may be called
        // Delete.
        if (m_lx.peek().is(u"(") && !resolveRoutine(u, routine)) {
            for (const VarProcSpec& vp : kVarProcs)
                if (u == QStringView(vp.name))
                    return parseVarProc(std::move(s), t, vp.proc);
        }
        // FunctionName := value inside that function sets its result
        if (m_routine >= 0) {
            const Routine& r = m_p.routines[static_cast<size_t>(m_routine)];
            // Looking ahead for := keeps a recursive call apart from setting the result. Only the
            // routine being compiled is compared, not the ones around it.
            if (r.isFunction && u == r.upper && m_lx.peek().is(u":="))
                return parseResultAssign(std::move(s), t);
        }
    }
    return parseExprStatement(std::move(s));
}

// Always stores two children, the then branch and the else branch, with -1 for a missing else.
int Compiler::parseIf(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::If;
    s.expr = parseExpr();
    expectWord(u"THEN", u"then"_s);
    s.children.push_back(parseStatement());
    // A nested if is parsed first and takes the else that follows it, so in "if a then if b then x
    // else y" the else belongs to b.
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

// The body is a statement list ended by until, so it needs no begin and may give several children,
// where while and for store exactly one.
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
    // Parsed as a full expression and checked afterwards, so something like a[i] or Memo1.Tag is
    // read whole and then refused with a clear message.
    s.target = parseExpr();
    // Use v only up to the check: the expressions parsed below add nodes, which may move the
    // existing ones.
    const Node& v = m_p.exprs.nodes[static_cast<size_t>(s.target)];
    if (v.op != Op::Local && v.op != Op::Global)
        fail(u"The loop variable must be a variable of the script"_s, varPos);
    expectSymbol(u":=");
    s.expr = parseExpr();
    // The flag means counting down; for "to" it keeps its default.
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
    while (!atWord(u"END") && !atWord(u"ELSE") && !atWord(u"OTHERWISE")) {
        CaseBranch b;
        for (;;) {
            // values and highs grow together, so equal indexes belong together, and -1 marks a
            // single value. The labels "1, 3..5:" give the values 1 and 3 with the highs -1 and 5.
            b.values.push_back(parseExpr());
            if (tok().is(u"..")) {
                m_lx.advance();
                b.highs.push_back(parseExpr());
            } else {
                b.highs.push_back(-1);
            }
            if (!tok().is(u","))
                break;
            m_lx.advance();
        }
        expectSymbol(u":");
        b.stmt = parseStatement();
        s.branches.push_back(std::move(b));
        // The last branch may leave out its semicolon in front of end, else or otherwise.
        if (tok().is(u";"))
            m_lx.advance();
        else if (!atWord(u"END") && !atWord(u"ELSE") && !atWord(u"OTHERWISE"))
            unexpected(u"';'"_s);
    }
    // Takes statements up to the end of the case, so several may follow without begin; they are
    // wrapped in one block because elseStmt holds a single index.
    if (atWord(u"ELSE") || atWord(u"OTHERWISE")) {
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

// Stores the body as the first child and a second block after it: the finally part, the plain
// except part, or the else part behind "on" handlers. The flag tells finally from except, and the
// "on" handlers go to s.handlers. The second block is added even when it is empty, so there are
// always two children.
int Compiler::parseTry(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Try;
    Stmt body;
    body.kind = StmtKind::Block;
    body.pos = tok().pos;
    parseStatementList(body.children, {u"EXCEPT", u"FINALLY"});
    // The list above returns only at except or finally, so not finally means except, and the word
    // can be skipped unchecked.
    s.flag = atWord(u"FINALLY");
    m_lx.advance();
    Stmt handler;
    handler.kind = StmtKind::Block;
    handler.pos = tok().pos;
    if (!s.flag && atWord(u"ON")) {
        // on E: Exception do ...; on Exception do ...; else ...
        while (atWord(u"ON")) {
            m_lx.advance();
            ExceptionHandler h;
            const int pos = tok().pos;
            const QString first = identifier(u"an exception class"_s);
            // Stays null for a handler without a variable, where the first name is the class
            // itself.
            std::vector<VarDecl>* locals = nullptr;
            if (tok().is(u":")) {
                m_lx.advance();
                identifier(u"an exception class"_s);
                TypeInfo type;
                type.kind = TypeKind::Exception;
                type.initial = Value(QString());
                h.slot = hiddenLocal(first, type);
                locals = &frameLocals();
            }
            expectWord(u"DO", u"do"_s);
            h.stmt = parseStatement();
            // The entry is renamed, not removed: slots are indexes, so removing it would shift
            // later ones, and the handler's code still uses its slot. A name starting at offset 40
            // becomes \x01on40. An outer variable it was hiding can be found again after that.
            if (locals) // the variable is known in its handler only
                (*locals)[static_cast<size_t>(h.slot)].name = u"\x01on"_s + QString::number(pos);
            s.handlers.push_back(h);
            if (tok().is(u";"))
                m_lx.advance();
        }
        if (atWord(u"ELSE")) {
            m_lx.advance();
            parseStatementList(handler.children, {u"END"});
        }
    } else {
        parseStatementList(handler.children, {u"END"});
    }
    expectWord(u"END", u"end"_s);
    s.children.push_back(m_p.addStmt(std::move(body)));
    s.children.push_back(m_p.addStmt(std::move(handler)));
    return m_p.addStmt(std::move(s));
}

// with Memo1, Memo1.Font do ...: the objects are evaluated once, into hidden locals.
int Compiler::parseWith(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::With;
    // with A, B do: B is read inside A's scope
    const size_t outer = m_with.size();
    for (;;) {
        // Parsed before its own slot joins m_with, so an object is not looked up in its own scope.
        // args and withSlots stay in step: the object at index k goes into the slot at index k.
        s.args.push_back(parseExpr());
        const int slot = hiddenLocal(u"\x01with"_s + QString::number(tok().pos));
        s.withSlots.push_back(slot);
        m_with.push_back({slot});
        if (!tok().is(u","))
            break;
        m_lx.advance();
    }
    expectWord(u"DO", u"do"_s);
    s.children.push_back(parseStatement());
    // Removes just the entries added here, two for "with A, B do", so an enclosing with keeps its
    // own.
    m_with.resize(outer);
    return m_p.addStmt(std::move(s));
}

// raise; raise Exception.Create('...'); raise Exception.CreateFmt('%d', [n]); raise 'text'
int Compiler::parseRaise(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Raise;
    // A raise followed by one of these takes no expression; the token stays for the caller.
    if (tok().is(u";") || atWord(u"END") || atWord(u"ELSE") || atWord(u"EXCEPT") ||
        atWord(u"FINALLY") || atWord(u"UNTIL"))
        return m_p.addStmt(std::move(s));
    const int start = tok().pos;
    // Looks for the form Name.Create( or Name.CreateFmt( and steps over the name and the dot to
    // see the method.
    if (tok().kind == Tok::Ident && m_lx.peek().is(u".")) {
        m_lx.advance();
        m_lx.advance();
        const Token method = tok();
        if ((method.isWord(u"CREATE") || method.isWord(u"CREATEFMT")) && m_lx.peek().is(u"(")) {
            // The first step passes the method's name, the second its opening parenthesis, as
            // parseArguments() starts at the first argument.
            m_lx.advance();
            m_lx.advance();
            std::vector<int> args;
            parseArguments(args, u")");
            if (method.isWord(u"CREATE")) {
                if (args.size() != 1)
                    fail(u"Exception.Create needs a message"_s, method.pos);
                s.expr = args[0];
            } else {
                if (args.size() != 2)
                    fail(u"Exception.CreateFmt needs a format and its values"_s, method.pos);
                // CreateFmt is compiled as a call of the built-in Format with the same two
                // arguments, so either constructor leaves one message expression in s.expr.
                Node n;
                n.op = Op::Builtin;
                n.ref = expr::detail::findBuiltin(u"FORMAT");
                n.pos = method.pos;
                n.name = u"Format"_s;
                s.expr = addArgs(std::move(n), args);
            }
            return m_p.addStmt(std::move(s));
        }
        // Not a constructor call after all: go back to the name and read everything as an ordinary
        // expression, for example a property that holds the text.
        m_lx.reset(start);
    }
    s.expr = parseExpr();
    return m_p.addStmt(std::move(s));
}

// exit; exit(value) in a function
int Compiler::parseExit(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Exit;
    // Both "exit" and "exit()" return without a target or an expression.
    if (!tok().is(u"("))
        return m_p.addStmt(std::move(s));
    m_lx.advance();
    if (tok().is(u")")) {
        m_lx.advance();
        return m_p.addStmt(std::move(s));
    }
    const Routine* r = m_routine >= 0 ? &m_p.routines[static_cast<size_t>(m_routine)] : nullptr;
    if (!r || !r->isFunction)
        fail(u"exit with a value outside of a function"_s, s.pos);
    // The value is stored through the slot of the function's result, the same one that
    // "FunctionName := value" writes to.
    Node target;
    target.op = Op::Local;
    target.ref = r->resultSlot;
    target.pos = s.pos;
    s.target = m_p.exprs.add(std::move(target));
    s.expr = parseExpr();
    expectSymbol(u")");
    return m_p.addStmt(std::move(s));
}

// Inc(x), DecodeDate(d, y, m, d) ...: the arguments that receive a value must be assignable.
int Compiler::parseVarProc(Stmt s, const Token& t, VarProc proc) {
    // proc must come from a row of kVarProcs, as it does in parseStatement(); otherwise spec would
    // stay null.
    const VarProcSpec* spec = nullptr;
    for (const VarProcSpec& vp : kVarProcs)
        if (vp.proc == proc)
            spec = &vp;
    // Skips the name and the parenthesis that parseStatement() has already seen.
    m_lx.advance();
    m_lx.advance();
    s.kind = StmtKind::VarProc;
    s.sub = static_cast<quint8>(proc);
    parseArguments(s.args, u")");
    const int n = static_cast<int>(s.args.size());
    // Has to come before the loop, which indexes the arguments by the positions in outs.
    if (n < spec->minArgs || n > spec->maxArgs)
        fail(u"Wrong number of arguments for %1"_s.arg(t.text), t.pos);
    for (int k : spec->outs) {
        const int arg = s.args[static_cast<size_t>(k)];
        // The message counts from one: a literal as the target of Insert, index 1, is reported as
        // argument 2.
        if (!isAssignable(arg))
            fail(u"Argument %1 of %2 must be a variable"_s.arg(k + 1).arg(t.text),
                 m_p.exprs.nodes[static_cast<size_t>(arg)].pos);
    }
    if (proc == VarProc::SetLength) {
        // new elements start as the declared element type does
        const VarDecl* d = declOf(s.args[0]);
        // When the argument is no variable with a known declaration, the new elements start as an
        // empty Value.
        s.expr2 = constNode(d ? d->type.element : Value(), t.pos);
    }
    return m_p.addStmt(std::move(s));
}

// FunctionName := value inside that function: an assignment to its Result.
int Compiler::parseResultAssign(Stmt s, const Token& t) {
    // Skips the name and the := that parseStatement() has looked ahead to. The result is an
    // ordinary local slot, so this gives a normal assignment.
    m_lx.advance();
    m_lx.advance();
    Node n;
    n.op = Op::Local;
    n.ref = m_p.routines[static_cast<size_t>(m_routine)].resultSlot;
    n.pos = t.pos;
    s.kind = StmtKind::Assign;
    s.target = m_p.exprs.add(std::move(n));
    s.expr = parseExpr();
    return m_p.addStmt(std::move(s));
}

// An assignment, or a call: of a routine, a function, a method, or of a procedure of the host
// named without arguments.
int Compiler::parseExprStatement(Stmt s) {
    // The left side is read as an expression first; only the token after it tells an assignment
    // from a call.
    const int node = parseExpr();
    if (tok().is(u":=")) {
        if (!isAssignable(node)) {
            const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
            // The name was not resolved, so the message names it instead of giving the general
            // refusal below.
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
    Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    switch (n.op) {
    case Op::ScriptCall:
        if (n.sub == static_cast<quint8>(CallKind::WithName) && n.c == 0) {
            // a statement: a method of a with object, else a procedure of the host
            n.sub = static_cast<quint8>(CallKind::WithNameStmt);
            // Copied out because hostProcedureCall() adds a node, which may move the nodes and
            // leave n dangling. For the same reason the node is looked up again by index before it
            // is changed.
            const int fallback = n.a;
            if (m_p.exprs.nodes[static_cast<size_t>(fallback)].op == Op::Name) {
                const int call = hostProcedureCall(fallback);
                m_p.exprs.nodes[static_cast<size_t>(node)].a = call;
            }
        }
        break;
    // These may stand alone because they can be calls. A bare variable, as in "x;", falls to the
    // default and is refused.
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
    // A plain name becomes a host call only here, once it is certain that no := follows; other
    // nodes are used as they are.
    s.expr =
        m_p.exprs.nodes[static_cast<size_t>(node)].op == Op::Name ? hostProcedureCall(node) : node;
    return m_p.addStmt(std::move(s));
}

// A bare unknown name as a statement: a call of a procedure of the host without arguments.
int Compiler::hostProcedureCall(int nameNode) {
    // Adds a new call node and leaves the name node as it was, so the caller must use the returned
    // index.
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(nameNode)];
    const expr::NameRef& r = m_p.exprs.names[static_cast<size_t>(n.ref)];
    // Each call gets its own entry, even for a name called before, so ref is always the last
    // index.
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
    // An error in this scan of the routine names is dropped; errors that reach the caller come
    // from the parsing below.
    try {
        scanRoutineNames();
    } catch (const Error&) {
    }
    if (atWord(u"PROGRAM")) {
        m_lx.advance();
        identifier(u"a program name"_s);
        expectSymbol(u";");
    }
    // Sections may come in any order and repeat; the first word that opens none of them ends the
    // loop.
    for (;;) {
        if (atWord(u"USES")) {
            parseUses();
        } else if (atWord(u"VAR")) {
            m_lx.advance();
            parseVarSection(m_p.globals, &m_p.globalIndex);
        } else if (atWord(u"CONST")) {
            m_lx.advance();
            parseConstSection(m_p.globals, &m_p.globalIndex);
        } else if (atWord(u"TYPE")) {
            parseTypeSection();
        } else if (atWord(u"PROCEDURE") || atWord(u"FUNCTION")) {
            parseRoutine();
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

// Compiles a whole script or throws an Error; a program that failed halfway is never returned.
std::shared_ptr<Program> compileScript(const QString& source) {
    auto p = std::make_shared<Program>();
    p->exprs.text = source;
    p->exprs.constant = false;
    // The first line starts at 0, so lineOf() finds a line for every offset from 0 up.
    p->lineStarts.push_back(0);
    // A line ends at \n or at a lone \r; in \r\n only the \n counts, so the pair is one break. The
    // text a\r\nb\rc gives the starts 0, 3 and 5.
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == u'\n')
            p->lineStarts.push_back(static_cast<int>(i + 1));
        else if (source[i] == u'\r' && (i + 1 >= source.size() || source[i + 1] != u'\n'))
            p->lineStarts.push_back(static_cast<int>(i + 1));
    }
    try {
        Compiler c(*p);
        c.compile();
        // Checked only after the whole script is read, because a routine's body may come later
        // than its declaration.
        for (const Routine& r : p->routines)
            if (!r.defined)
                throw Error(u"Routine '%1' is declared but has no body"_s.arg(r.name), r.pos);
    } catch (Error& e) {
        // Converts just once: an error that already has a line is left alone. Afterwards its
        // position is the column in that line, no longer an offset into the source.
        if (e.line() < 0 && e.position() >= 0) {
            int line = 0, column = 0;
            p->lineOf(e.position(), line, column);
            e.setLine(line);
            e.setPosition(column);
        }
        // Passes on the same error object, with the changes made through the reference.
        throw;
    }
    return p;
}

} // namespace engine::script::detail
