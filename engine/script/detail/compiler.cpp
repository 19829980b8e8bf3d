// Declarations and statements of scripts.

#include "engine/script/detail/compiler.h"

#include "engine/expr/detail/builtins.h"
#include "engine/expr/detail/evaluator.h"
#include "engine/expr/error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Error;
using expr::Value;
using expr::detail::Lexer;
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

constexpr qint64 kMaxArrayElements = 1'000'000;

Value initialValueOf(const QString& upperType) {
    static const char16_t* const ints[] = {u"INTEGER",  u"LONGINT",  u"CARDINAL", u"WORD",
                                           u"BYTE",     u"SMALLINT", u"SHORTINT", u"INT64",
                                           u"LONGWORD", u"DWORD",    u"UINT64",   u"NATIVEINT"};
    static const char16_t* const floats[] = {u"REAL", u"DOUBLE", u"EXTENDED", u"SINGLE",
                                             u"CURRENCY"};
    static const char16_t* const strings[] = {u"STRING",      u"CHAR",         u"WIDESTRING",
                                              u"ANSISTRING",  u"WIDECHAR",     u"ANSICHAR",
                                              u"SHORTSTRING", u"UNICODESTRING"};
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
    std::initializer_list<int> outs; // arguments that receive a value
};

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

Compiler::Compiler(Program& p) : m_p(p), m_lx(p.exprs.text) {}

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

void Compiler::fail(const QString& message, int pos) const {
    throw Error(message, pos);
}

void Compiler::unexpected(const QString& expected) const {
    const Token& t = tok();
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

bool Compiler::atSectionEnd() const {
    return tok().kind != Tok::Ident || atWord(u"BEGIN") || atWord(u"PROCEDURE") ||
           atWord(u"FUNCTION") || atWord(u"VAR") || atWord(u"CONST") || atWord(u"TYPE");
}

std::vector<VarDecl>& Compiler::frameLocals() {
    return m_routine >= 0 ? m_p.routines[static_cast<size_t>(m_routine)].locals : m_p.mainLocals;
}

int Compiler::hiddenLocal(const QString& name, TypeInfo type) {
    std::vector<VarDecl>& locals = frameLocals();
    locals.push_back({name, type.initial, -1, std::move(type)});
    return static_cast<int>(locals.size()) - 1;
}

// Top-level routines, so that they may be called before they are defined. Routines nested
// in others are declared when their parent is compiled. Errors of the text are reported by
// the parse that follows; the scan stops at the first one (e.g. text after "end.").
void Compiler::scanRoutineNames() {
    Lexer scan(m_p.exprs.text);
    int blocks = 0;  // begin/case/try/record ... end open
    int pending = 0; // routine headers whose body has not ended
    while (scan.current().kind != Tok::End) {
        const Token& t = scan.current();
        if ((t.isWord(u"PROCEDURE") || t.isWord(u"FUNCTION")) && blocks == 0) {
            const bool isFunction = t.isWord(u"FUNCTION");
            const int pos = t.pos;
            scan.advance();
            if (scan.current().kind == Tok::Ident && pending == 0 &&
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
            int parens = 0;
            while (scan.current().kind != Tok::End && !(parens == 0 && scan.current().is(u";"))) {
                if (scan.current().is(u"("))
                    ++parens;
                else if (scan.current().is(u")"))
                    --parens;
                scan.advance();
            }
            scan.advance();
            if (scan.current().isWord(u"FORWARD"))
                continue;
            ++pending;
            continue;
        }
        if (t.isWord(u"BEGIN") || t.isWord(u"CASE") || t.isWord(u"TRY") || t.isWord(u"RECORD") ||
            t.isWord(u"ASM")) {
            ++blocks;
        } else if (t.isWord(u"END")) {
            if (blocks > 0 && --blocks == 0 && pending > 0)
                --pending;
            else if (blocks == 0 && pending == 0)
                return; // end. of the main block
        }
        scan.advance();
    }
}

// uses 'other.pas' would read a file the template names: refused. Unit names of Delphi
// (uses SysUtils, DateUtils) are ignored.
void Compiler::parseUses() {
    m_lx.advance();
    for (;;) {
        if (tok().kind == Tok::String)
            fail(u"Including script files ('uses') is not supported"_s, tok().pos);
        identifier(u"a unit name"_s);
        while (tok().is(u".")) {
            m_lx.advance();
            identifier(u"a unit name"_s);
        }
        if (!tok().is(u","))
            break;
        m_lx.advance();
    }
    expectSymbol(u";");
}

// A value the compiler can compute: numbers, texts, constants and operators on them.
Value Compiler::constantValue(int node) const {
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    switch (n.op) {
    case Op::Const:
        return n.value;
    case Op::Global:
    case Op::Local: {
        const VarDecl* d = declOf(node);
        if (d && d->initExpr >= 0)
            return constantValue(d->initExpr);
        break;
    }
    case Op::Unary:
        return expr::detail::unary(static_cast<expr::detail::UnOp>(n.sub), constantValue(n.a));
    case Op::Binary:
        return expr::detail::binary(static_cast<expr::detail::BinOp>(n.sub), constantValue(n.a),
                                    constantValue(n.b));
    default:
        break;
    }
    fail(u"A constant value is expected"_s, n.pos);
}

TypeInfo Compiler::arrayType(std::vector<std::pair<qint64, qint64>> bounds, int dynamicDims,
                             const TypeInfo& element, int pos) const {
    TypeInfo t;
    t.kind = bounds.empty() ? TypeKind::DynamicArray : TypeKind::StaticArray;
    t.dimensions = static_cast<int>(bounds.size()) + dynamicDims + element.dimensions;
    t.element = element.initial;
    if (bounds.empty()) {
        t.lows.push_back(0);
        t.initial = Value::array({});
    } else {
        qint64 total = 1;
        Value cur = element.initial;
        for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
            const qint64 size = it->second - it->first + 1;
            if (size < 0)
                fail(u"The array's upper bound is below its lower bound"_s, pos);
            total *= std::max<qint64>(size, 1);
            if (total > kMaxArrayElements)
                fail(u"Arrays may have at most %1 elements"_s.arg(kMaxArrayElements), pos);
            cur = Value::array(std::vector<Value>(static_cast<size_t>(size), cur));
        }
        t.initial = cur;
        for (const auto& b : bounds)
            t.lows.push_back(b.first);
    }
    t.lows.insert(t.lows.end(), element.lows.begin(), element.lows.end());
    return t;
}

TypeInfo Compiler::parseType() {
    const Token t = tok();
    auto ordinal = [&](int node) {
        const Value v = constantValue(node);
        if (v.isString() && v.stringValue().size() == 1)
            return static_cast<qint64>(v.stringValue()[0].unicode());
        if (v.type() != expr::ValueType::Int)
            fail(u"An array bound must be a whole number or a character"_s,
                 m_p.exprs.nodes[static_cast<size_t>(node)].pos);
        return v.intValue();
    };
    if (t.isWord(u"ARRAY")) {
        m_lx.advance();
        std::vector<std::pair<qint64, qint64>> bounds;
        if (tok().is(u"[")) {
            m_lx.advance();
            for (;;) {
                const qint64 low = ordinal(parseExpr());
                expectSymbol(u"..");
                const qint64 high = ordinal(parseExpr());
                bounds.emplace_back(low, high);
                if (!tok().is(u","))
                    break;
                m_lx.advance();
            }
            expectSymbol(u"]");
        }
        expectWord(u"OF", u"of"_s);
        TypeInfo element;
        if (atWord(u"CONST")) // array of const
            m_lx.advance();
        else
            element = parseType();
        return arrayType(std::move(bounds), 0, element, t.pos);
    }
    if (t.isWord(u"SET")) {
        m_lx.advance();
        expectWord(u"OF", u"of"_s);
        if (tok().kind == Tok::Ident && !m_lx.peek().is(u"..")) {
            parseType();
        } else {
            parseExpr();
            expectSymbol(u"..");
            parseExpr();
        }
        TypeInfo s;
        s.kind = TypeKind::Set;
        s.initial = Value::array({});
        return s;
    }
    if (t.isWord(u"RECORD") || t.isWord(u"CLASS") || t.isWord(u"INTERFACE") || t.is(u"^") ||
        t.isWord(u"PACKED") || t.isWord(u"FILE"))
        fail(u"Type '%1' is not supported"_s.arg(t.text), t.pos);
    if (t.kind != Tok::Ident || m_lx.peek().is(u"..")) { // a subrange: 1..12, 'a'..'z'
        const Value low = constantValue(parseExpr());
        expectSymbol(u"..");
        parseExpr();
        TypeInfo s;
        s.initial = low.isString() ? Value(QString()) : Value(0);
        return s;
    }
    QString name = identifier(u"a type"_s);
    while (tok().is(u".")) { // unit-qualified names
        m_lx.advance();
        name = identifier(u"a type"_s);
    }
    const QString upper = name.toUpper();
    if (upper == u"STRING"_s && tok().is(u"[")) { // string[20]
        m_lx.advance();
        parseExpr();
        expectSymbol(u"]");
    }
    const auto alias = m_types.constFind(upper);
    if (alias != m_types.constEnd())
        return alias.value();
    TypeInfo plain;
    plain.initial = initialValueOf(upper);
    return plain;
}

// type TNames = array of string; TColour = (cRed, cGreen);
void Compiler::parseTypeSection() {
    m_lx.advance();
    while (tok().kind == Tok::Ident && !atSectionEnd()) {
        const QString name = identifier(u"a type name"_s);
        expectSymbol(u"=");
        if (tok().is(u"(")) {
            // an enumeration: its names are constants 0, 1, ...
            m_lx.advance();
            qint64 ordinal = 0;
            for (;;) {
                const int pos = tok().pos;
                const QString member = identifier(u"a name"_s);
                std::vector<VarDecl>& into = m_routine >= 0 ? frameLocals() : m_p.globals;
                into.push_back({member, Value(ordinal), constNode(Value(ordinal), pos), {}});
                if (m_routine < 0)
                    m_p.globalIndex.insert(member.toUpper(), static_cast<int>(into.size()) - 1);
                ++ordinal;
                if (!tok().is(u","))
                    break;
                m_lx.advance();
            }
            expectSymbol(u")");
            TypeInfo t;
            t.initial = Value(0);
            m_types.insert(name.toUpper(), t);
        } else {
            if (atWord(u"TYPE")) // type TMyInt = type Integer
                m_lx.advance();
            m_types.insert(name.toUpper(), parseType());
        }
        expectSymbol(u";");
    }
}

void Compiler::parseVarSection(std::vector<VarDecl>& into, QHash<QString, int>* index) {
    // after 'var': name {, name} : type [= value] ; ...
    while (!atSectionEnd()) {
        std::vector<std::pair<QString, int>> names;
        names.emplace_back(tok().text, tok().pos);
        m_lx.advance();
        while (tok().is(u",")) {
            m_lx.advance();
            const int pos = tok().pos;
            names.emplace_back(identifier(u"a variable name"_s), pos);
        }
        expectSymbol(u":");
        const TypeInfo type = parseType();
        int initExpr = -1;
        if (tok().is(u"=")) {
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
            into.push_back({name, type.initial, initExpr, type});
            if (index)
                index->insert(upper, static_cast<int>(into.size()) - 1);
        }
    }
}

void Compiler::parseConstSection(std::vector<VarDecl>& into, QHash<QString, int>* index) {
    while (!atSectionEnd()) {
        const QString name = tok().text;
        m_lx.advance();
        TypeInfo type;
        if (tok().is(u":")) {
            m_lx.advance();
            type = parseType();
        }
        expectSymbol(u"=");
        int initExpr = -1;
        if (tok().is(u"(") && type.kind != TypeKind::Plain) {
            // const Names: array[1..3] of string = ('a', 'b', 'c');
            Node n;
            n.op = Op::ArrayCtor;
            n.pos = tok().pos;
            m_lx.advance();
            std::vector<int> items;
            parseArguments(items, u")");
            initExpr = addArgs(std::move(n), items);
        } else {
            initExpr = parseExpr();
        }
        expectSymbol(u";");
        into.push_back({name, type.initial, initExpr, type});
        if (index)
            index->insert(name.toUpper(), static_cast<int>(into.size()) - 1);
    }
}

void Compiler::parseParameters(Routine& r) {
    m_lx.advance(); // '('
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
        TypeInfo type;
        if (tok().is(u":")) {
            m_lx.advance();
            type = parseType();
        }
        int defaultValue = -1;
        if (tok().is(u"=")) {
            m_lx.advance();
            defaultValue = parseExpr();
        }
        for (const QString& p : group) {
            r.locals.push_back({p, type.initial, -1, type});
            r.varParams.push_back(isVar);
            r.defaults.push_back(defaultValue);
            if (defaultValue < 0)
                r.minParams = static_cast<int>(r.defaults.size());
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

void Compiler::parseRoutine() {
    const bool isFunction = atWord(u"FUNCTION");
    m_lx.advance();
    const int namePos = tok().pos;
    const QString name = identifier(u"a routine name"_s);
    const QString upper = name.toUpper();
    int index = -1;
    if (m_routine < 0) {
        index = m_p.routineIndex.value(upper, -1);
        if (index < 0) {
            Routine r;
            r.name = name;
            r.upper = upper;
            r.pos = namePos;
            m_p.routines.push_back(std::move(r));
            index = static_cast<int>(m_p.routines.size()) - 1;
            m_p.routineIndex.insert(upper, index);
        }
    } else {
        index = m_p.routines[static_cast<size_t>(m_routine)].nested.value(upper, -1);
        if (index < 0) {
            Routine r;
            r.name = name;
            r.upper = upper;
            r.pos = namePos;
            r.parent = m_routine;
            r.locals = m_p.routines[static_cast<size_t>(m_routine)].locals;
            r.base = static_cast<int>(r.locals.size());
            m_p.routines.push_back(std::move(r));
            index = static_cast<int>(m_p.routines.size()) - 1;
            m_p.routines[static_cast<size_t>(m_routine)].nested.insert(upper, index);
        }
    }
    {
        Routine& r = m_p.routines[static_cast<size_t>(index)];
        if (r.defined)
            fail(u"Routine '%1' is defined twice"_s.arg(name), namePos);
        const bool keepHeader = r.declared && !tok().is(u"(") && !tok().is(u":");
        if (!keepHeader) {
            r.locals.resize(static_cast<size_t>(r.base));
            r.varParams.clear();
            r.defaults.clear();
            r.minParams = 0;
            r.isFunction = isFunction;
            if (tok().is(u"("))
                parseParameters(r);
            r.paramCount = static_cast<int>(r.varParams.size());
            r.resultSlot = -1;
            if (isFunction) {
                expectSymbol(u":");
                const TypeInfo result = parseType();
                r.locals.push_back({u"Result"_s, result.initial, -1, result});
                r.resultSlot = static_cast<int>(r.locals.size()) - 1;
            }
        }
        expectSymbol(u";");
        r.declared = true;
    }
    while (atWord(u"OVERLOAD") || atWord(u"STDCALL") || atWord(u"REGISTER") || atWord(u"INLINE")) {
        m_lx.advance();
        expectSymbol(u";");
    }
    if (atWord(u"FORWARD")) {
        m_lx.advance();
        expectSymbol(u";");
        return;
    }
    m_p.routines[static_cast<size_t>(index)].defined = true;
    const int outer = m_routine;
    auto outerWith = std::move(m_with);
    m_with.clear();
    m_routine = index;
    declareSections(index);
    const int body = parseBlock();
    m_p.routines[static_cast<size_t>(index)].body = body;
    expectSymbol(u";");
    m_routine = outer;
    m_with = std::move(outerWith);
}

// var, const, type sections and nested routines of a routine, before its body.
void Compiler::declareSections(int routineIndex) {
    for (;;) {
        if (atWord(u"VAR")) {
            m_lx.advance();
            parseVarSection(m_p.routines[static_cast<size_t>(routineIndex)].locals, nullptr);
        } else if (atWord(u"CONST")) {
            m_lx.advance();
            parseConstSection(m_p.routines[static_cast<size_t>(routineIndex)].locals, nullptr);
        } else if (atWord(u"TYPE")) {
            parseTypeSection();
        } else if (atWord(u"PROCEDURE") || atWord(u"FUNCTION")) {
            parseRoutine();
        } else {
            break;
        }
    }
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
    if (n.op == Op::ScriptCall)
        return (n.sub == static_cast<quint8>(CallKind::WithName) && n.c == 0) ||
               n.sub == static_cast<quint8>(CallKind::Element);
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
        if (m_lx.peek().is(u"(") && !resolveRoutine(u, routine)) {
            for (const VarProcSpec& vp : kVarProcs)
                if (u == QStringView(vp.name))
                    return parseVarProc(std::move(s), t, vp.proc);
        }
        // FunctionName := value inside that function sets its result
        if (m_routine >= 0) {
            const Routine& r = m_p.routines[static_cast<size_t>(m_routine)];
            if (r.isFunction && u == r.upper && m_lx.peek().is(u":="))
                return parseResultAssign(std::move(s), t);
        }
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
    while (!atWord(u"END") && !atWord(u"ELSE") && !atWord(u"OTHERWISE")) {
        CaseBranch b;
        for (;;) {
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
        if (tok().is(u";"))
            m_lx.advance();
        else if (!atWord(u"END") && !atWord(u"ELSE") && !atWord(u"OTHERWISE"))
            unexpected(u"';'"_s);
    }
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

int Compiler::parseTry(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Try;
    Stmt body;
    body.kind = StmtKind::Block;
    body.pos = tok().pos;
    parseStatementList(body.children, {u"EXCEPT", u"FINALLY"});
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
    m_with.resize(outer);
    return m_p.addStmt(std::move(s));
}

// raise; raise Exception.Create('...'); raise Exception.CreateFmt('%d', [n]); raise 'text'
int Compiler::parseRaise(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Raise;
    if (tok().is(u";") || atWord(u"END") || atWord(u"ELSE") || atWord(u"EXCEPT") ||
        atWord(u"FINALLY") || atWord(u"UNTIL"))
        return m_p.addStmt(std::move(s));
    const int start = tok().pos;
    if (tok().kind == Tok::Ident && m_lx.peek().is(u".")) {
        m_lx.advance();
        m_lx.advance();
        const Token method = tok();
        if ((method.isWord(u"CREATE") || method.isWord(u"CREATEFMT")) && m_lx.peek().is(u"(")) {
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
                Node n;
                n.op = Op::Builtin;
                n.ref = expr::detail::findBuiltin(u"FORMAT");
                n.pos = method.pos;
                n.name = u"Format"_s;
                s.expr = addArgs(std::move(n), args);
            }
            return m_p.addStmt(std::move(s));
        }
        m_lx.reset(start);
    }
    s.expr = parseExpr();
    return m_p.addStmt(std::move(s));
}

// exit; exit(value) in a function
int Compiler::parseExit(Stmt s) {
    m_lx.advance();
    s.kind = StmtKind::Exit;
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
    const VarProcSpec* spec = nullptr;
    for (const VarProcSpec& vp : kVarProcs)
        if (vp.proc == proc)
            spec = &vp;
    m_lx.advance();
    m_lx.advance();
    s.kind = StmtKind::VarProc;
    s.sub = static_cast<quint8>(proc);
    parseArguments(s.args, u")");
    const int n = static_cast<int>(s.args.size());
    if (n < spec->minArgs || n > spec->maxArgs)
        fail(u"Wrong number of arguments for %1"_s.arg(t.text), t.pos);
    for (int k : spec->outs) {
        const int arg = s.args[static_cast<size_t>(k)];
        if (!isAssignable(arg))
            fail(u"Argument %1 of %2 must be a variable"_s.arg(k + 1).arg(t.text),
                 m_p.exprs.nodes[static_cast<size_t>(arg)].pos);
    }
    if (proc == VarProc::SetLength) {
        // new elements start as the declared element type does
        const VarDecl* d = declOf(s.args[0]);
        s.expr2 = constNode(d ? d->type.element : Value(), t.pos);
    }
    return m_p.addStmt(std::move(s));
}

// FunctionName := value inside that function: an assignment to its Result.
int Compiler::parseResultAssign(Stmt s, const Token& t) {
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
    Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    switch (n.op) {
    case Op::ScriptCall:
        if (n.sub == static_cast<quint8>(CallKind::WithName) && n.c == 0) {
            // a statement: a method of a with object, else a procedure of the host
            n.sub = static_cast<quint8>(CallKind::WithNameStmt);
            const int fallback = n.a;
            if (m_p.exprs.nodes[static_cast<size_t>(fallback)].op == Op::Name) {
                const int call = hostProcedureCall(fallback);
                m_p.exprs.nodes[static_cast<size_t>(node)].a = call;
            }
        }
        break;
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
    s.expr =
        m_p.exprs.nodes[static_cast<size_t>(node)].op == Op::Name ? hostProcedureCall(node) : node;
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
    try {
        scanRoutineNames();
    } catch (const Error&) {
    }
    if (atWord(u"PROGRAM")) {
        m_lx.advance();
        identifier(u"a program name"_s);
        expectSymbol(u";");
    }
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
