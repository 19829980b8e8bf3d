/*
 * Turns expression text and memo text into compiled programs and evaluates them against a Context.
 * Expression::compile() parses one expression and tries to fold a constant one into its value;
 * MemoText::compile() cuts a memo into literal and expression parts, splits off inline formats and
 * sends each expression through Expression::compile(). Both classes hold a shared pointer to a
 * const program, so copies are cheap. Evaluating a memo runs through appendParts(), apart from two
 * shortcuts for memos of a single part. Errors count positions from the start of their expression
 * and are shifted once by the part's offset, so that they point into the memo text.
 */
#include "engine/expr/expression.h"

#include "engine/expr/detail/ast.h"
#include "engine/expr/detail/evaluator.h"
#include "engine/expr/detail/parser.h"
#include "engine/expr/error.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace engine::expr {

namespace detail {

// The field order matters: MemoText::compile() builds literal parts by position, as {true, text,
// {}, 0, {}, {}}. A literal part uses text; an expression part uses the remaining fields and
// leaves text empty.
struct MemoPart {
    bool literal = true;
    QString text;
    Expression expression;
    int offset = 0; // of the expression text in the memo text
    // An expression that did not compile (kept by BadExpressions::Keep): its error, raised
    // when the part is evaluated.
    std::shared_ptr<const Error> failure;
    // The display format written after the expression ("[Date #ddd.mm.yyyy]"): it wins over
    // the memo's own format for this part.
    std::shared_ptr<const DisplayFormat> format;
};

struct MemoProgram {
    QString text;
    std::vector<MemoPart> parts;
    bool hasExpressions = false;
};

namespace {

// A context that knows nothing: constant parts are evaluated with it once at compile time.
class NoContext : public Context {
public:
    // Throwing here makes the folding in Expression::compile() give up, so a clock reading is
    // never frozen into the program.
    QDateTime now() const override { throw Error(u"clock"_s); }
};

// One shared empty program gives default-built expressions a valid pointer, because the accessors
// dereference m_program without a check.
const std::shared_ptr<const Program>& emptyProgram() {
    static const std::shared_ptr<const Program> p = std::make_shared<Program>();
    return p;
}

const std::shared_ptr<const MemoProgram>& emptyMemo() {
    static const std::shared_ptr<const MemoProgram> p = std::make_shared<MemoProgram>();
    return p;
}

// End of the expression that starts at `from` (after the opening delimiter): the offset of
// the matching closing delimiter, or -1. Opening delimiters nest; quoted text is skipped.
qsizetype findClose(const QString& text, qsizetype from, QStringView open, QStringView close) {
    // Counts the delimiters opened inside the expression. In "[Copy(a[1], 1, 2)]" the inner '['
    // raises depth to 1, the first ']' lowers it to 0 and the last ']' is the match. A quote
    // without its partner gives -1, and the caller then treats the text as literal.
    int depth = 0;
    qsizetype i = from;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                return -1;
            i = end + 1;
            continue;
        }
        // The closing delimiter is tested first, so if both delimiters are the same text, the next
        // occurrence closes instead of nesting.
        if (QStringView(text).mid(i).startsWith(close)) {
            if (depth == 0)
                return i;
            --depth;
            i += close.size();
            continue;
        }
        if (QStringView(text).mid(i).startsWith(open)) {
            ++depth;
            i += open.size();
            continue;
        }
        ++i;
    }
    return -1;
}

// The names of the system variables that end with '#': a '#' right after one of them is part
// of the name, not the start of a display format.
bool endsSystemName(QStringView before) {
    // Walks back over the whole word before the '#', so that "MyPage" is not taken for "Page".
    qsizetype k = before.size();
    while (k > 0 && (before[k - 1].isLetterOrNumber() || before[k - 1] == u'_'))
        --k;
    const QStringView word = before.mid(k);
    for (QStringView n : {u"Page", u"TotalPages", u"Line", u"CopyName"})
        if (word.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

} // namespace detail

using detail::Program;

// Scans from the left and stops at the first '#' that qualifies: outside quotes and brackets,
// followed by a kind letter, with an expression before it. In "Page# #n%2.0f" the first '#' is
// followed by a space and is passed over; the second starts the format.
std::optional<InlineFormat> splitInlineFormat(QStringView text) {
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                return std::nullopt;
            i = end;
            continue;
        }
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        if (c != u'#' || depth > 0 || i + 1 >= text.size())
            continue;
        // The kind letter also tells a format from a character constant: in "#13" the '1' is no
        // kind, so the scan goes on.
        const QChar kind = text[i + 1].toLower();
        if (kind != u'n' && kind != u'd' && kind != u'b')
            continue;
        if (detail::endsSystemName(text.left(i)) || text.left(i).trimmed().isEmpty())
            continue;
        InlineFormat out;
        out.expression = text.left(i).toString();
        QString str = text.mid(i + 2).toString();
        if (kind == u'n') {
            out.format.kind = DisplayFormat::Kind::Numeric;
            if (str.contains(u'%')) {
                // "%2.2f" or "%2,2f": the character between width and precision is the
                // decimal separator
                static const QRegularExpression sep(u"%(-?\\d*)([.,])(\\d+)"_s);
                // "%2,2f" sets ',' as the separator and becomes "%2.2f", because formatText()
                // knows only '.' before a precision. "%2.2f" sets '.' and so overrides the decimal
                // separator of the settings as well.
                if (const auto m = sep.match(str); m.hasMatch()) {
                    out.format.decimalSeparator = m.captured(2)[0];
                    str.replace(m.capturedStart(2), 1, u'.');
                }
            }
        } else if (kind == u'd') {
            out.format.kind = DisplayFormat::Kind::DateTime;
        } else {
            out.format.kind = DisplayFormat::Kind::Boolean;
        }
        out.format.formatStr = str;
        return out;
    }
    return std::nullopt;
}

Expression::Expression() : m_program(detail::emptyProgram()) {}

Expression::Expression(std::shared_ptr<const Program> p) : m_program(std::move(p)) {}

Expression Expression::compile(const QString& text) {
    std::shared_ptr<Program> p = detail::compileProgram(text, 0);
    // Only the root moves to the new value node. A root that is already a Const node is left
    // alone, since folding it would gain nothing.
    if (p->root >= 0 && p->constant && p->nodes[p->root].op != detail::Op::Const) {
        // Fold a constant expression ('Tržby (' + '12)') into its value.
        try {
            detail::NoContext none;
            detail::Evaluator ev(*p, none);
            const Value v = ev.eval(p->root);
            detail::Node n;
            n.pos = p->nodes[p->root].pos;
            n.value = v;
            p->root = p->add(std::move(n));
        } catch (const Error&) {
            // an error of a constant expression is reported when it is evaluated
        }
    }
    return Expression(std::move(p));
}

bool Expression::isEmpty() const {
    return m_program->root < 0;
}

const QString& Expression::text() const {
    return m_program->text;
}

Value Expression::evaluate(Context& ctx) const {
    if (m_program->root < 0)
        return {};
    detail::Evaluator ev(*m_program, ctx);
    return ev.eval(m_program->root);
}

// evaluate() stays outside the try block, so its errors keep the position they came with. Only a
// failing conversion to Boolean is placed at the start of the expression.
bool Expression::evaluateBool(Context& ctx) const {
    const Value v = evaluate(ctx);
    try {
        return v.toBool();
    } catch (Error& e) {
        e.setPosition(m_program->offset);
        throw;
    }
}

// The span refers to storage inside the shared program: it is valid only while some copy of this
// expression is alive. The same goes for the pointer from singleField().
std::span<const AggregateCall* const> Expression::aggregates() const {
    return m_program->aggregateList;
}

const FieldRef* Expression::singleField() const {
    return m_program->singleField ? &m_program->fields.front() : nullptr;
}

bool Expression::isConstant() const {
    return m_program->constant;
}

MemoText::MemoText() : m_program(detail::emptyMemo()) {}

MemoText MemoText::compile(const QString& text, QStringView open, QStringView close,
                           BadExpressions bad) {
    auto m = std::make_shared<detail::MemoProgram>();
    m->text = text;
    // An empty delimiter would match at every position, so such a memo becomes one literal part,
    // even when its text is empty.
    if (open.isEmpty() || close.isEmpty()) {
        m->parts.push_back({true, text, {}, 0, {}, {}});
        MemoText r;
        r.m_program = std::move(m);
        return r;
    }
    qsizetype i = 0;
    QString literal;
    while (i < text.size()) {
        const qsizetype start = text.indexOf(open, i);
        if (start < 0)
            break;
        const qsizetype exprStart = start + open.size();
        // When no end is found, the loop stops and the whole rest is literal, including complete
        // expressions further on: "[a [b]" yields no expression, as the inner pair leaves the
        // first '[' open.
        const qsizetype end = detail::findClose(text, exprStart, open, close);
        if (end < 0)
            break; // an opening delimiter without its closing one is text
        literal += QStringView(text).mid(i, start - i);
        if (!literal.isEmpty()) {
            m->parts.push_back({true, literal, {}, 0, {}, {}});
            literal.clear();
        }
        QString exprText = text.mid(exprStart, end - exprStart);
        detail::MemoPart part;
        part.literal = false;
        // Stays correct when an inline format is split off below, because that cuts only the end
        // of the expression text.
        part.offset = static_cast<int>(exprStart);
        if (auto f = splitInlineFormat(exprText)) {
            exprText = f->expression;
            part.format = std::make_shared<const DisplayFormat>(f->format);
        }
        try {
            part.expression = Expression::compile(exprText);
        } catch (Error& e) {
            // The error counts from the start of the expression: position 3 in an expression at
            // offset 6 becomes 9. An unknown position becomes the start of the expression.
            e.setPosition(e.position() >= 0 ? e.position() + part.offset : part.offset);
            if (bad == BadExpressions::Throw)
                throw;
            // Stored with its position already in memo terms, so appendParts() must not shift it
            // again. The part still counts as an expression, which keeps the later ones matched to
            // their formats.
            part.failure = std::make_shared<const Error>(e);
            m->hasExpressions = true;
            m->parts.push_back(std::move(part));
            i = end + close.size();
            continue;
        }
        // An empty expression leaves no part behind and takes no display format; the literals on
        // either side of it stay two separate parts.
        if (!part.expression.isEmpty()) {
            m->parts.push_back(std::move(part));
            m->hasExpressions = true;
        }
        i = end + close.size();
    }
    // Starts at i, not at the last delimiter found, so an unmatched opening delimiter is kept in
    // the text.
    literal += QStringView(text).mid(i);
    if (!literal.isEmpty())
        m->parts.push_back({true, literal, {}, 0, {}, {}});
    MemoText r;
    r.m_program = std::move(m);
    return r;
}

const QString& MemoText::text() const {
    return m_program->text;
}

bool MemoText::hasExpressions() const {
    return m_program->hasExpressions;
}

int MemoText::partCount() const {
    return static_cast<int>(m_program->parts.size());
}

// The index must lie between 0 and partCount() - 1; this holds for literal(), expression() and
// inlineFormat() too.
bool MemoText::isLiteral(int part) const {
    return m_program->parts[static_cast<size_t>(part)].literal;
}

const QString& MemoText::literal(int part) const {
    return m_program->parts[static_cast<size_t>(part)].text;
}

// For a literal part, or one that did not compile, this is the empty expression.
const Expression& MemoText::expression(int part) const {
    return m_program->parts[static_cast<size_t>(part)].expression;
}

const DisplayFormat* MemoText::inlineFormat(int part) const {
    return m_program->parts[static_cast<size_t>(part)].format.get();
}

// A list of one entry applies to every expression part, since the last entry serves all those
// beyond the list. The span points at the parameter, which outlives the call.
QString MemoText::evaluate(Context& ctx, const DisplayFormat* fmt) const {
    return evaluate(ctx, std::span<const DisplayFormat* const>(&fmt, 1));
}

void MemoText::appendTo(QString& out, Context& ctx, const DisplayFormat* fmt) const {
    appendTo(out, ctx, std::span<const DisplayFormat* const>(&fmt, 1));
}

QString MemoText::evaluate(Context& ctx, std::span<const DisplayFormat* const> formats) const {
    const auto& parts = m_program->parts;
    if (parts.size() == 1 && parts[0].literal)
        return parts[0].text; // shared, no copy
    // A part with a stored failure must not take this shortcut: its expression is empty and would
    // yield Null instead of raising the error.
    if (parts.size() == 1 && !parts[0].failure && !parts[0].format &&
        (formats.empty() || !formats[0] || formats[0]->isPlain())) {
        // "[ds."name"]": a text value is returned shared, without a copy
        try {
            const Value v = parts[0].expression.evaluate(ctx);
            return v.isString() ? v.stringValue() : v.toString(ctx.formatSettings());
        } catch (Error& e) {
            e.setPosition(e.position() >= 0 ? e.position() + parts[0].offset : parts[0].offset);
            throw;
        }
    }
    QString out;
    out.reserve(m_program->text.size() + 16);
    appendTo(out, ctx, formats);
    return out;
}

void MemoText::appendTo(QString& out, Context& ctx,
                        std::span<const DisplayFormat* const> formats) const {
    appendParts(out, ctx, formats, nullptr);
}

// Takes none of the shortcuts above, because a failure has to reach onError. An empty handler
// makes the error propagate as in the other overloads.
QString MemoText::evaluate(Context& ctx, std::span<const DisplayFormat* const> formats,
                           const ErrorHandler& onError) const {
    QString out;
    out.reserve(m_program->text.size() + 16);
    appendParts(out, ctx, formats, &onError);
    return out;
}

void MemoText::appendParts(QString& out, Context& ctx,
                           std::span<const DisplayFormat* const> formats,
                           const ErrorHandler* onError) const {
    const FormatSettings& fs = ctx.formatSettings();
    size_t k = 0;
    for (const detail::MemoPart& part : m_program->parts) {
        if (part.literal) {
            out += part.text;
            continue;
        }
        const DisplayFormat* fmt = part.format       ? part.format.get()
                                   : formats.empty() ? nullptr
                                                     : formats[std::min(k, formats.size() - 1)];
        // Advances for every expression part, including those that have their own format or fail,
        // so formats[k] always belongs to the k-th expression.
        ++k;
        try {
            // Throws a copy, so that what callers add to the error, such as setWhere(), does not
            // change the one shared by all copies of the memo.
            if (part.failure)
                throw Error(*part.failure);
            // Evaluated completely before anything is appended: a failing part adds nothing.
            const Value v = part.expression.evaluate(ctx);
            appendFormatted(out, v, fmt, fs);
        } catch (Error& e) {
            if (!part.failure)
                e.setPosition(e.position() >= 0 ? e.position() + part.offset : part.offset);
            // When the error propagates, out keeps the parts appended before the failing one.
            if (!onError || !*onError)
                throw;
            (*onError)(e);
        }
    }
}

int MemoText::expressionCount() const {
    int n = 0;
    for (const detail::MemoPart& part : m_program->parts)
        n += part.literal ? 0 : 1;
    return n;
}

// A part that did not compile holds the empty expression and contributes nothing. The pointers
// refer into the programs of the parts and need this memo or a copy of it to stay alive.
std::vector<const AggregateCall*> MemoText::aggregates() const {
    std::vector<const AggregateCall*> out;
    for (const detail::MemoPart& part : m_program->parts)
        if (!part.literal)
            for (const AggregateCall* a : part.expression.aggregates())
                out.push_back(a);
    return out;
}

} // namespace engine::expr
