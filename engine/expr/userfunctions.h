#pragma once
// Functions that the host registers for templates by their Pascal signature and answers itself
// ("function Zapis(akce, akce_id: string): boolean", "procedure Zapis(akce, akce_id: string)").

#include "engine/expr/context.h"
#include "engine/expr/value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <span>
#include <vector>

namespace engine::expr {

struct UserFunction {
    QString name;               // as written in the signature
    QString upper;              // upper-cased: the name the host's handler receives
    QStringList parameters;     // names in order
    QStringList parameterTypes; // type names as written ("string"), one per parameter
    bool isFunction = false;    // false: a procedure, its calls give Null
    QString resultType;         // "boolean"; empty for procedures
    QString signature;
    QString category;
    QString description;
};

// Reads a signature; throws Error (with the position) when it is not one.
UserFunction parseSignature(const QString& signature);

// The registered functions. Registering a name again replaces it: the per-run procedure form of
// Zapis replaces the function form registered at start.
class UserFunctions {
public:
    // The host's answer: upper-cased name and the arguments; returns the function's result.
    using Handler = std::function<Value(const QString& upperName, std::span<const Value> args)>;

    void add(const QString& signature, const QString& category = {},
             const QString& description = {});
    void clear();
    const UserFunction* find(QStringView upperName) const;
    const std::vector<UserFunction>& all() const { return m_functions; }

    // For Context::callFunction: when fn is registered, checks the number of arguments
    // (Error otherwise), calls handler and gives its result (Null for procedures); returns
    // false when fn is not registered.
    bool call(const FunctionRef& fn, std::span<const Value> args, const Handler& handler,
              Value& out) const;

private:
    std::vector<UserFunction> m_functions;
};

} // namespace engine::expr
