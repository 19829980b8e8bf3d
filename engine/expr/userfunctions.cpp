/*
 * Turns Pascal-style signatures into records and routes calls from expressions to the host's
 * handler through them. A signature is parsed completely before it enters the list, so a malformed
 * one throws and leaves the registered functions as they were. Lookup compares upper-cased names,
 * which makes calls independent of case, and the parameter list read at registration later decides
 * how many arguments a call must bring.
 */
#include "engine/expr/userfunctions.h"

#include "engine/expr/detail/lexer.h"
#include "engine/expr/error.h"

using namespace Qt::StringLiterals;

namespace engine::expr {

using detail::Lexer;
using detail::Tok;

// Reads from left to right with one token of look-ahead: each step examines lx.current() and
// advances only once the token is accepted, so an Error carries the position of the token that did
// not fit.
UserFunction parseSignature(const QString& signature) {
    UserFunction f;
    f.signature = signature;
    Lexer lx(signature);
    auto expectSymbol = [&](QStringView s) {
        if (!lx.current().is(s))
            throw Error(u"Expected '%1' in the signature"_s.arg(s.toString()), lx.current().pos);
        lx.advance();
    };
    auto identifier = [&](const QString& what) {
        if (lx.current().kind != Tok::Ident)
            throw Error(u"Expected %1 in the signature"_s.arg(what), lx.current().pos);
        // The text is copied before advance, which makes the next token current.
        QString s = lx.current().text;
        lx.advance();
        return s;
    };
    if (lx.current().isWord(u"FUNCTION"))
        f.isFunction = true;
    else if (!lx.current().isWord(u"PROCEDURE"))
        throw Error(u"A signature starts with 'function' or 'procedure'"_s, lx.current().pos);
    lx.advance();
    f.name = identifier(u"the name"_s);
    f.upper = f.name.toUpper();
    if (lx.current().is(u"(")) {
        lx.advance();
        // An empty pair of parentheses skips the loop. If the text ends inside the list,
        // identifier throws, so the loop cannot run on.
        while (!lx.current().is(u")")) {
            if (lx.current().isWord(u"VAR") || lx.current().isWord(u"CONST"))
                lx.advance();
            // Collects names until their common type is known: "akce, akce_id: string" gives a
            // group of two, and both get "string".
            QStringList group{identifier(u"a parameter name"_s)};
            while (lx.current().is(u",")) {
                lx.advance();
                group.append(identifier(u"a parameter name"_s));
            }
            // Stays empty for a parameter without a type, so parameterTypes still has one entry
            // per parameter.
            QString type;
            if (lx.current().is(u":")) {
                lx.advance();
                type = identifier(u"a type"_s);
            }
            for (const QString& p : group) {
                f.parameters.append(p);
                f.parameterTypes.append(type);
            }
            if (lx.current().is(u";")) {
                lx.advance();
                continue;
            }
            if (!lx.current().is(u")"))
                throw Error(u"Expected ';' or ')' in the signature"_s, lx.current().pos);
        }
        lx.advance();
    }
    // A function must name its result type. A procedure followed by ':' is rejected further down
    // as unexpected text.
    if (f.isFunction) {
        expectSymbol(u":");
        f.resultType = identifier(u"the result type"_s);
    }
    if (lx.current().is(u";"))
        lx.advance();
    if (lx.current().kind != Tok::End)
        throw Error(u"Unexpected text after the signature"_s, lx.current().pos);
    return f;
}

void UserFunctions::add(const QString& signature, const QString& category,
                        const QString& description) {
    UserFunction f = parseSignature(signature);
    f.category = category;
    f.description = description;
    for (UserFunction& existing : m_functions) {
        if (existing.upper == f.upper) {
            // Overwrites in place, so the function keeps its position in all(), and a pointer
            // obtained earlier from find now shows the new signature.
            existing = std::move(f);
            return;
        }
    }
    m_functions.push_back(std::move(f));
}

void UserFunctions::clear() {
    m_functions.clear();
}

// The name must already be upper-cased, since it is compared as it is. The pointer refers into
// m_functions and should not be kept across add or clear.
const UserFunction* UserFunctions::find(QStringView upperName) const {
    for (const UserFunction& f : m_functions)
        if (f.upper == upperName)
            return &f;
    return nullptr;
}

bool UserFunctions::call(const FunctionRef& fn, std::span<const Value> args, const Handler& handler,
                         Value& out) const {
    const UserFunction* f = find(fn.upper);
    if (!f)
        return false;
    // Checked before the handler runs, so the host can rely on receiving exactly the declared
    // number of arguments.
    if (args.size() != static_cast<size_t>(f->parameters.size()))
        throw Error(u"%1 needs %2 arguments, not %3"_s.arg(f->name)
                        .arg(f->parameters.size())
                        .arg(args.size()),
                    fn.position);
    // Without a handler, a registered function still counts as answered and gives Null.
    Value r = handler ? handler(f->upper, args) : Value();
    // Whatever the handler returns for a procedure is dropped. out is written only here, so it
    // keeps its old value when the name is unknown or an Error is thrown.
    out = f->isFunction ? std::move(r) : Value();
    return true;
}

} // namespace engine::expr
