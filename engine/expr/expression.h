#pragma once
// Compiled expressions and memo texts. Compile once when the template is prepared, evaluate
// for every row: evaluation does not parse and does not look names up in tables it already
// resolved.

#include "engine/expr/context.h"
#include "engine/expr/format.h"
#include "engine/expr/value.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine::expr {

class Error;

namespace detail {
struct Program;
struct MemoProgram;
} // namespace detail

// An expression with the display format written after it inside the brackets: '#', a kind
// letter (n numbers, d dates and times, b Booleans) and the format string: "Date #ddd.mm.yyyy",
// "<x> #n%2,2f" (a ',' between width and precision asks for a decimal comma, a '.' for a
// point), "<x> #n#,##0.00", "<b> #bNe,Ano". A '#' in quotes, in brackets or parentheses, or
// ending Page#, TotalPages#, Line# or CopyName# starts none.
struct InlineFormat {
    QString expression; // the text before the '#'
    DisplayFormat format;
};
// The expression and its format, or nothing when the text has no inline format.
std::optional<InlineFormat> splitInlineFormat(QStringView text);

// One expression in the Pascal syntax of the templates:
//   operators   not - (unary), * / div mod and shl shr, + - or xor, = <> < > <= >= in
//               (Pascal precedence: comparisons bind weakest: write (a = 1) and (b = 2))
//   values      12, 1.5, 1e3, $FF, 'text' ('' inside), #13, True, False, Null, [a, b]
//   fields      <ds."name">, ds."name"   variables <titul>, titul   system <Page#>, Date
//   calls       IIF(c, a, b), FormatFloat('#,##0.00', x), SUM(<ds."x">, MasterData1), ...
// Copies share the compiled program.
class Expression {
public:
    Expression(); // the empty expression: evaluates to Null

    // Throws Error with the 0-based position in text of what is wrong.
    static Expression compile(const QString& text);

    bool isEmpty() const;
    const QString& text() const;

    // Throws Error (with the position of the failing part) on an evaluation error.
    Value evaluate(Context& ctx) const;
    // evaluate() and toBool(): Highlight.Condition, band filters.
    bool evaluateBool(Context& ctx) const;

    // The aggregate calls in this expression, in text order.
    std::span<const AggregateCall* const> aggregates() const;
    // The expression is one field reference and nothing else ([ds."x"], <ds."x">): that field.
    const FieldRef* singleField() const;
    // No field, variable, function of the host, aggregate or clock: the value never changes.
    bool isConstant() const;

    // Internal: the compiled program (used by the script interpreter).
    const std::shared_ptr<const detail::Program>& program() const { return m_program; }
    explicit Expression(std::shared_ptr<const detail::Program> p);

private:
    std::shared_ptr<const detail::Program> m_program;
};

// The text of a memo: literal text with [expr] parts. Brackets nest inside an expression
// ("[Copy(a[1], 1, 2)]"), quoted strings inside an expression may hold brackets, and an
// opening delimiter without its closing one is literal text. Other delimiters can be given
// (ExpressionDelimiters="<%,%>").
class MemoText {
public:
    MemoText();

    // What compile() does with an expression part that does not compile: throw, or keep the
    // part, which then fails (with the same error) each time it is evaluated.
    enum class BadExpressions { Throw, Keep };
    // Throws Error whose position is the offset in text of what is wrong.
    static MemoText compile(const QString& text, QStringView open = u"[", QStringView close = u"]",
                            BadExpressions bad = BadExpressions::Throw);

    const QString& text() const;
    bool hasExpressions() const;
    // Number of parts; a part is literal text or an expression.
    int partCount() const;
    bool isLiteral(int part) const;
    const QString& literal(int part) const;
    const Expression& expression(int part) const;
    // The display format written inside the brackets after the expression ("[x #n%2.2f]"),
    // or nullptr.
    const DisplayFormat* inlineFormat(int part) const;

    // Literal parts as they are, expression parts evaluated and formatted with fmt (nullptr:
    // plain). Errors carry the offset in the memo text.
    QString evaluate(Context& ctx, const DisplayFormat* fmt = nullptr) const;
    void appendTo(QString& out, Context& ctx, const DisplayFormat* fmt = nullptr) const;
    // One display format per expression part (the memo's Formats collection): the k-th
    // expression uses formats[k], expressions beyond the list use its last entry; an empty
    // list or a nullptr entry formats plainly.
    QString evaluate(Context& ctx, std::span<const DisplayFormat* const> formats) const;
    void appendTo(QString& out, Context& ctx, std::span<const DisplayFormat* const> formats) const;
    // The same, but an expression part that fails prints as nothing and its error goes to
    // onError; the literal text and the other parts print ("Total: [bad]" gives "Total: ").
    using ErrorHandler = std::function<void(const Error&)>;
    QString evaluate(Context& ctx, std::span<const DisplayFormat* const> formats,
                     const ErrorHandler& onError) const;
    int expressionCount() const;

    std::vector<const AggregateCall*> aggregates() const;

private:
    void appendParts(QString& out, Context& ctx, std::span<const DisplayFormat* const> formats,
                     const ErrorHandler* onError) const;

    std::shared_ptr<const detail::MemoProgram> m_program;
};

} // namespace engine::expr
