// Expressions of scripts: the parser of memo expressions (engine/expr/detail/parser.h) reads
// them; this compiler gives it what only scripts have (NameResolver): the script's variables
// and routines, set constructors with ranges, "is", members inside "with", the bounds of
// declared arrays, the script library functions, the Windows system colours.

#include "engine/expr/detail/builtins.h"
#include "engine/expr/error.h"
#include "engine/script/detail/compiler.h"
#include "engine/script/detail/rtl.h"
#include "engine/script/detail/sets.h"

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Error;
using expr::Value;
using expr::detail::Node;
using expr::detail::Op;

namespace {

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
    if (m_with.empty())
        return fallback;
    std::vector<int> chain;
    for (auto scope = m_with.rbegin(); scope != m_with.rend(); ++scope)
        chain.insert(chain.end(), scope->rbegin(), scope->rend());
    m_p.withChains.push_back(std::move(chain));
    Node n;
    n.op = Op::ScriptCall;
    n.sub = static_cast<quint8>(CallKind::WithName);
    n.pos = name.pos;
    n.name = name.text;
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

int Compiler::parseExpr() {
    expr::detail::Parser parser(m_lx, m_p.exprs, this);
    return parser.parseExpression();
}

void Compiler::parseArguments(std::vector<int>& args, QStringView close) {
    // the opening symbol has been consumed
    expr::detail::Parser parser(m_lx, m_p.exprs, this);
    parser.parseArguments(args, nullptr, close);
}

int Compiler::isTest(int left, int pos) {
    // Sender is TfrxMemoView: true for any host object
    return scriptCall(CallKind::Rtl, findRtl(u"\x01IS"), u"is"_s, pos, {left});
}

// [1, 3..5], ['a'..'z', '_']: constant ranges become the set now, others when evaluated.
int Compiler::setConstructor(const std::vector<int>& pairs, int pos) {
    bool constant = true;
    std::vector<Value> values;
    for (int node : pairs) {
        const Node& n = m_p.exprs.nodes[static_cast<size_t>(node)];
        constant = constant && n.op == Op::Const;
        if (constant)
            values.push_back(n.value);
    }
    if (constant) {
        try {
            return constNode(setFromRanges(values), pos);
        } catch (Error& e) {
            e.setPosition(pos);
            throw;
        }
    }
    return scriptCall(CallKind::SetCtor, -1, u"[]"_s, pos, pairs);
}

// The constants of scripts (those of expressions and the system colours) and
// ExceptionMessage.
int Compiler::scriptName(const Token& t) {
    Value constant;
    if (expr::detail::findConstant(t.upper, constant) || systemColour(t.upper, constant))
        return constNode(constant, t.pos);
    if (t.upper == u"EXCEPTIONMESSAGE"_s)
        return scriptCall(CallKind::ExceptionMessage, -1, t.text, t.pos, {});
    return -1;
}

// High and Low of a static array: its bounds are known now.
int Compiler::callBeforeBuiltins(const Token& name, const std::vector<int>& args) {
    if ((name.upper != u"HIGH"_s && name.upper != u"LOW"_s) || args.size() != 1)
        return -1;
    const VarDecl* d = declOf(args[0]);
    if (!d || d->type.kind != TypeKind::StaticArray || d->type.lows.empty())
        return -1;
    const qint64 low = d->type.lows[0];
    if (name.upper == u"LOW"_s)
        return constNode(Value(low), name.pos);
    return constNode(Value(low + static_cast<qint64>(d->initial.items().size()) - 1), name.pos);
}

// The functions of the script library (rtl.h).
int Compiler::callAfterBuiltins(const Token& name, const std::vector<int>& args) {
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
    return -1;
}

void Compiler::beginChain(int node, Chain& chain) {
    chain.declaration = declOf(node);
    chain.dimension = 0;
}

// E.Message and E.ClassName of "on E: Exception do": the variable holds the message.
bool Compiler::member(int& node, const Token& m, Chain& chain) {
    const auto* decl = static_cast<const VarDecl*>(chain.declaration);
    if (decl && decl->type.kind == TypeKind::Exception) {
        if (m.upper == u"MESSAGE"_s)
            return true;
        if (m.upper == u"CLASSNAME"_s) {
            node = constNode(Value(u"Exception"_s), m.pos);
            chain.declaration = nullptr;
            return true;
        }
    }
    chain.declaration = nullptr;
    return false;
}

// a[i, j] of a declared array is a[i][j]; arrays declared with a low bound other than 0 count
// from it.
int Compiler::index(int node, const std::vector<int>& args, int pos, Chain& chain) {
    const auto* decl = static_cast<const VarDecl*>(chain.declaration);
    const bool array = decl && (decl->type.kind == TypeKind::StaticArray ||
                                decl->type.kind == TypeKind::DynamicArray);
    if (!array)
        return -1; // Report.Variables['a'] and the like
    for (int index : args) {
        const size_t dim = chain.dimension++;
        const qint64 low = dim < decl->type.lows.size() ? decl->type.lows[dim] : 0;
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
    return node;
}

} // namespace engine::script::detail
