// Declarations of scripts: routines, var, const and type sections, types.

#include "engine/expr/detail/evaluator.h"
#include "engine/expr/error.h"
#include "engine/script/detail/compiler.h"

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Error;
using expr::Value;
using expr::detail::Lexer;
using expr::detail::Node;
using expr::detail::Op;
using expr::detail::Tok;

namespace {

// Turns the declarations of a script into entries of the Program: routines, variables, constants
// and types. scanRoutineNames enters the top-level routine names with a lexer of its own, and
// parseRoutine later fills those entries. parseRoutine reads a heading, calls declareSections for
// what stands before the body, then parseBlock; declareSections calls parseRoutine again for
// nested routines. parseType reduces a type to a TypeInfo, whose initial value goes into the
// VarDecl of a name. The place of a VarDecl in its vector is its slot number, so entries are
// appended and not reordered.
constexpr qint64 kMaxArrayElements = 1'000'000;

// Expects the name in upper case. Integers start at 0, floats at 0.0, texts empty and dates at 0.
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
    // An unknown name is not an error: a variable of a class such as TfrxMemoView starts as a
    // default-constructed Value.
    return Value();
}

} // namespace

// Top-level routines, so that they may be called before they are defined. Routines nested
// in others are declared when their parent is compiled. Errors of the text are reported by
// the parse that follows; the scan stops at the first one (e.g. text after "end.").
void Compiler::scanRoutineNames() {
    // A separate lexer reads the whole text, so m_lx keeps its place for the real parse.
    Lexer scan(m_p.exprs.text);
    int blocks = 0;  // begin/case/try/record ... end open
    int pending = 0; // routine headers whose body has not ended
    while (scan.current().kind != Tok::End) {
        const Token& t = scan.current();
        // The words are looked for outside blocks, where headings stand. For "procedure A;
        // procedure B; begin end; begin end;" pending goes 1, 2, 1, 0, and B, met while pending is
        // 1, is not entered as a top-level routine.
        if ((t.isWord(u"PROCEDURE") || t.isWord(u"FUNCTION")) && blocks == 0) {
            const bool isFunction = t.isWord(u"FUNCTION");
            const int pos = t.pos;
            scan.advance();
            // A name already in the index keeps its first entry, so a forward heading and the
            // later body share one routine.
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
            // Semicolons inside the parameter list separate parameters: the heading "P(a: Integer;
            // b: string);" ends at its second semicolon, where parens is back to 0.
            while (scan.current().kind != Tok::End && !(parens == 0 && scan.current().is(u";"))) {
                if (scan.current().is(u"("))
                    ++parens;
                else if (scan.current().is(u")"))
                    --parens;
                scan.advance();
            }
            scan.advance();
            // A forward heading has no body, so counting it in pending would leave the count too
            // high and hide the top-level routines after it.
            if (scan.current().isWord(u"FORWARD"))
                continue;
            ++pending;
            continue;
        }
        // These words are closed by an "end" of their own. Without counting them, the "end" of a
        // case inside a body would pass for the end of the routine.
        if (t.isWord(u"BEGIN") || t.isWord(u"CASE") || t.isWord(u"TRY") || t.isWord(u"RECORD") ||
            t.isWord(u"ASM")) {
            ++blocks;
        } else if (t.isWord(u"END")) {
            // The "end" that brings blocks to 0 closes a routine body if one is pending. If none
            // is, it closed the main block, and the scan is over.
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
        // Dotted unit names such as System.SysUtils are read part by part and dropped like the
        // plain ones.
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
    // Works on the finished node tree by recursion. It adds no nodes, so the reference n holds
    // throughout the calls below.
    const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
    switch (n.op) {
    case Op::Const:
        return n.value;
    case Op::Global:
    case Op::Local: {
        // A name stands for the expression it was declared with, which is evaluated anew at each
        // use. With const N = 3 * 4, the bound in array[1..N] goes from the name to the Binary
        // node and gives 12.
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
    // Calls, fields and names without a start value end here. The position is that of the
    // innermost node that has no constant value, not of the whole expression.
    fail(u"A constant value is expected"_s, n.pos);
}

// Builds the complete start value of an array type. bounds lists the dimensions from the outermost
// inwards, and an empty list means a dynamic array. lows gets one entry for each dimension, which
// parsePostfix later uses to pick the right low bound.
TypeInfo Compiler::arrayType(std::vector<std::pair<qint64, qint64>> bounds, const TypeInfo& element,
                             int pos) const {
    TypeInfo t;
    t.kind = bounds.empty() ? TypeKind::DynamicArray : TypeKind::StaticArray;
    t.element = element.initial;
    if (bounds.empty()) {
        // A dynamic array has one dimension counted from 0 and starts without elements.
        t.lows.push_back(0);
        t.initial = Value::array({});
    } else {
        qint64 total = 1;
        Value cur = element.initial;
        // The innermost dimension is built first and then repeated by the next one out. For
        // array[1..2, 0..2] cur becomes 3 elements, then 2 copies of those 3, while total goes 3,
        // 6.
        for (auto it = bounds.rbegin(); it != bounds.rend(); ++it) {
            // Equal bounds give one element. An upper bound just one below the lower gives size 0,
            // an empty array, which is accepted; anything lower is refused.
            const qint64 size = it->second - it->first + 1;
            if (size < 0)
                fail(u"The array's upper bound is below its lower bound"_s, pos);
            // An empty dimension counts as 1, since a factor of 0 would make total 0 and switch
            // off the limit for the dimensions outside it.
            total *= std::max<qint64>(size, 1);
            // Tested before the vector of this dimension is created, so that a huge bound ends in
            // an error message and not in a huge allocation.
            if (total > kMaxArrayElements)
                fail(u"Arrays may have at most %1 elements"_s.arg(kMaxArrayElements), pos);
            cur = Value::array(std::vector<Value>(static_cast<size_t>(size), cur));
        }
        t.initial = cur;
        for (const auto& b : bounds)
            t.lows.push_back(b.first);
    }
    // The dimensions of the element type follow this array's own: array[1..2] of array[5..6] has
    // the lows 1 and 5, the same as array[1..2, 5..6].
    t.lows.insert(t.lows.end(), element.lows.begin(), element.lows.end());
    return t;
}

// Reads one type and leaves the lexer on the token after it. The structured types are tested
// first, because their words are identifiers too and would otherwise be taken for type names at
// the end.
TypeInfo Compiler::parseType() {
    // A copy, because tok() refers to the lexer's current token and the lexer moves on before t is
    // used for error positions.
    const Token t = tok();
    // A text of one character counts by its UTF-16 code, so array['a'..'z'] has the low bound 97
    // and 26 elements. Longer texts and fractions are refused.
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
        // Without brackets bounds stays empty, which arrayType takes as a dynamic array.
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
        // For "array of const" this stays a default TypeInfo, as the elements have no common type.
        TypeInfo element;
        if (atWord(u"CONST")) // array of const
            m_lx.advance();
        else
            element = parseType();
        return arrayType(std::move(bounds), element, t.pos);
    }
    if (t.isWord(u"SET")) {
        m_lx.advance();
        expectWord(u"OF", u"of"_s);
        // One token of lookahead tells a type name from a range that begins with a name, as in
        // "set of cRed..cBlue". Either is read just to get past it: the TypeInfo of a set doesn't
        // record the member type.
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
    // The range isn't kept, so values aren't checked against it. The low bound just decides the
    // kind of start value: 1..12 starts at 0, not at 1, and 'a'..'z' starts as an empty text.
    if (t.kind != Tok::Ident || m_lx.peek().is(u"..")) { // a subrange: 1..12, 'a'..'z'
        const Value low = constantValue(parseExpr());
        expectSymbol(u"..");
        parseExpr();
        TypeInfo s;
        s.initial = low.isString() ? Value(QString()) : Value(0);
        return s;
    }
    QString name = identifier(u"a type"_s);
    // The last part of the name counts: System.Integer is looked up as Integer.
    while (tok().is(u".")) { // unit-qualified names
        m_lx.advance();
        name = identifier(u"a type"_s);
    }
    const QString upper = name.toUpper();
    // The length is read and dropped, so string[20] is the same type as string.
    if (upper == u"STRING"_s && tok().is(u"[")) { // string[20]
        m_lx.advance();
        parseExpr();
        expectSymbol(u"]");
    }
    // Names from type sections are tried before the built-in ones, so a script may give a built-in
    // name a meaning of its own.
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
                // Members become ordinary variables with a value: in the frame of the routine
                // being compiled, or among the globals when there is none.
                std::vector<VarDecl>& into = m_routine >= 0 ? frameLocals() : m_p.globals;
                // The number is stored as a constant node too, since constantValue follows
                // initExpr. This lets members serve as bounds: with (cRed, cGreen),
                // array[cRed..cGreen] runs from 0 to 1 and has 2 elements.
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
            // A variable of the enumeration starts as its first member.
            t.initial = Value(0);
            m_types.insert(name.toUpper(), t);
        } else {
            if (atWord(u"TYPE")) // type TMyInt = type Integer
                m_lx.advance();
            // The name is entered after its type has been read, and in upper case, as parseType
            // looks it up.
            m_types.insert(name.toUpper(), parseType());
        }
        expectSymbol(u";");
    }
}

// index is the lookup table that belongs to `into`, or null for the locals of a routine, which
// have none. The caller has consumed the word "var".
void Compiler::parseVarSection(std::vector<VarDecl>& into, QHash<QString, int>* index) {
    // after 'var': name {, name} : type [= value] ; ...
    while (!atSectionEnd()) {
        // Names are gathered first because their type comes last. In "a, b: Integer = 5" both
        // variables share one type and one initExpr node.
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
            // Each name is entered before the next is tested, so "a, A: Integer" fails at the
            // second name.
            if (index && index->contains(upper))
                fail(u"'%1' is declared twice"_s.arg(name), pos);
            if (!index) {
                // The locals already hold the parameters and Result, so a variable may not repeat
                // one of those either.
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
        // With a plain type or none, "(" just opens an expression such as (2 + 3) * 4. With an
        // array or set type it opens a list of elements.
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

// locals, varParams and defaults grow together, one entry per parameter, so parameter k is the
// local at base + k. Expects "(" as the current token and consumes the closing ")".
void Compiler::parseParameters(Routine& r) {
    m_lx.advance(); // '('
    while (!tok().is(u")")) {
        bool isVar = false;
        // "var" and "out" are marked alike in varParams. "const" is accepted but leaves no mark,
        // so such a parameter is the same as one without a word.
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
            // The local gets no initExpr: a default value is kept in defaults, apart from the
            // initialisers of variables.
            r.locals.push_back({p, type.initial, -1, type});
            r.varParams.push_back(isVar);
            r.defaults.push_back(defaultValue);
            // Ends as the number of the last parameter without a default. For (a: Integer; b:
            // Integer = 2) it becomes 1 at a and stays 1 at b, while the parameter count is 2.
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

// Handles a forward heading, a definition and a definition after a forward heading. The routine is
// found or created first, then its heading is read or kept, then its sections and body are
// compiled with m_routine set to it.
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
        // Nested routines are looked up in their parent alone; an entry found here comes from an
        // earlier forward heading.
        index = m_p.routines[static_cast<size_t>(m_routine)].nested.value(upper, -1);
        if (index < 0) {
            Routine r;
            r.name = name;
            r.upper = upper;
            r.pos = namePos;
            r.parent = m_routine;
            // The parent's locals declared so far are copied to the front, so an outer variable
            // has the same slot number in both. If the parent has 3 locals, base is 3 and the
            // first parameter takes slot 3.
            r.locals = m_p.routines[static_cast<size_t>(m_routine)].locals;
            r.base = static_cast<int>(r.locals.size());
            m_p.routines.push_back(std::move(r));
            index = static_cast<int>(m_p.routines.size()) - 1;
            m_p.routines[static_cast<size_t>(m_routine)].nested.insert(upper, index);
        }
    }
    {
        // The reference is kept to this block. After it the routine is reached by index, since
        // declareSections may add nested routines to m_p.routines.
        Routine& r = m_p.routines[static_cast<size_t>(index)];
        if (r.defined)
            fail(u"Routine '%1' is defined twice"_s.arg(name), namePos);
        // After "function F(x: Integer): Integer; forward;" the body may begin with just "function
        // F;", and the earlier heading then stands. A heading that repeats parameters or result
        // type replaces the earlier one.
        const bool keepHeader = r.declared && !tok().is(u"(") && !tok().is(u":");
        if (!keepHeader) {
            // Drops the parameters and Result of an earlier heading but keeps the slots copied
            // from the parent, which lie below base.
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
                // Result is an ordinary local right after the parameters: with base 0, F(a, b) has
                // it in slot 2. Assigning to it sets the function's value.
                r.locals.push_back({u"Result"_s, result.initial, -1, result});
                r.resultSlot = static_cast<int>(r.locals.size()) - 1;
            }
        }
        expectSymbol(u";");
        r.declared = true;
    }
    // These directives are accepted in any number and order and have no effect.
    while (atWord(u"OVERLOAD") || atWord(u"STDCALL") || atWord(u"REGISTER") || atWord(u"INLINE")) {
        m_lx.advance();
        expectSymbol(u";");
    }
    if (atWord(u"FORWARD")) {
        m_lx.advance();
        expectSymbol(u";");
        return;
    }
    // Set after the return for forward headings, so those can still be completed, while a second
    // body is refused.
    m_p.routines[static_cast<size_t>(index)].defined = true;
    const int outer = m_routine;
    auto outerWith = std::move(m_with);
    m_with.clear();
    // Must be set before the sections are read, since enumeration members and nested routines are
    // entered by m_routine. The "with" scopes outside are put aside, so the body doesn't search
    // them.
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
    // Sections may come in any order and repeat. The loop stops at the first other word, normally
    // the "begin" that parseBlock expects.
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

} // namespace engine::script::detail
