/*
 * Turns the person's parameter entries into SQL text and puts it into the preparation script.
 * buildConditions takes the rows in order; rowCondition makes a value and a condition tail from
 * each row's type and operator, and Script puts them in for "#key#" and "%key%". Escaping and
 * table lookups are done by the functions the caller passes in. The summary grows in the same loop
 * from the unescaped forms. A number that does not read throws ParameterError, and then neither
 * script nor summary is returned.
 */
#include "prehledy/params/conditions.h"

#include "common/text.h"
#include "prehledy/params/param_error.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace params {

using common::field;

QString sqlOperator(const QString& operatorText, bool english) {
    // The negated names go first so that the plain name inside them is not replaced alone.
    static const int order[] = {9, 6, 10, 7, 11, 8};
    // Runs parallel to order: the name at operator position 9 becomes " NOT LIKE", the one at 6 "
    // LIKE". Both arrays must change together.
    static const char16_t* const sql[] = {u" NOT LIKE", u" LIKE",      u" NOT IN",
                                          u" IN",       u" NOT RLIKE", u" RLIKE"};
    QString o = operatorText;
    for (int i = 0; i < 6; ++i)
        o = common::replaceAll(o, operatorName(order[i], english), QString::fromUtf16(sql[i]));
    return o;
}

namespace {

const QString quoteMark = u"\""_s;

QString quoted(const QString& text) {
    return quoteMark + text + quoteMark;
}

// The value tested is the converted one, but the message shows the text as it was typed.
void checkNumber(const QString& value, const ParameterEntry& e) {
    if (!isNumberValue(e.type(), value))
        throw ParameterError(
            u"Parametr „%1“: '%2' není číslo"_s.arg(e.definition.label, e.text),
            u"Parameter \"%1\": '%2' is not a number"_s.arg(e.definition.label, e.text));
}

// The script as pieces: the author's text, in which placeholders are looked for, and the
// values put in, which are left as they are.
struct Piece {
    QString text;
    bool author;
};

class Script {
public:
    explicit Script(const QString& text) { pieces_.push_back({text, true}); }

    // Rebuilds the list of pieces. For "%k%" the piece "a %k% b" becomes "a " (author), the value,
    // and " b" (author). Letter case is ignored.
    void replace(const QString& placeholder, const QString& value) {
        std::vector<Piece> out;
        for (const Piece& p : pieces_) {
            if (!p.author) {
                out.push_back(p);
                continue;
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = p.text.indexOf(placeholder, from, Qt::CaseInsensitive);
                if (at < 0)
                    break;
                out.push_back({p.text.mid(from, at - from), true});
                out.push_back({value, false});
                from = at + placeholder.size();
            }
            // The rest after the last match, or the whole piece when nothing matched; it stays
            // author's text, so later placeholders are still found in it.
            out.push_back({p.text.mid(from), true});
        }
        pieces_ = std::move(out);
    }

    // Unlike replace, this test minds letter case: "%_PC_%" alone does not count as "%_pc_%".
    bool containsExactly(const QString& placeholder) const {
        for (const Piece& p : pieces_)
            if (p.author && p.text.contains(placeholder, Qt::CaseSensitive))
                return true;
        return false;
    }

    QString text() const {
        QString t;
        for (const Piece& p : pieces_)
            t += p.text;
        return t;
    }

private:
    std::vector<Piece> pieces_;
};

} // namespace

QString numberText(ParamType type, const QString& text) {
    // "1250,5" becomes "1250.5". "1.250,5" becomes "1.250.5", which isNumberValue then rejects; as
    // an L value the same text would give "1".
    if (type == ParamType::N)
        return QString(text).replace(u',', u'.');
    if (type == ParamType::L)
        return text.section(u',', 0, 0).section(u'.', 0, 0);
    return text;
}

bool isNumberValue(ParamType type, const QString& number) {
    // Takes "5.", ".5" and "-1.5e3", but not a lone "."; blanks around the number are allowed.
    static const QRegularExpression realNumber(
        u"^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"_s);
    static const QRegularExpression wholeNumber(u"^\\s*[+-]?\\d+\\s*$"_s);
    if (number.trimmed().isEmpty())
        return true;
    if (type == ParamType::N)
        return realNumber.match(number).hasMatch();
    if (type == ParamType::L)
        return wholeNumber.match(number).hasMatch();
    return true;
}

RowCondition rowCondition(const ParameterEntry& e, bool english, const Quote& quote,
                          const Lookup& lookup) {
    const QString o = sqlOperator(e.operatorText(english), english);
    // The value from outside before it is escaped: the statement gets it escaped, the
    // summary that the person reads shows it as typed.
    QString raw;
    bool outside = true;
    switch (e.type()) {
    case ParamType::T: {
        const QString& s1 = e.definition.source;
        const QString& s2 = e.definition.source2;
        // With source "mesta,nazev", source2 "mesta,psc" and "Brno" picked, this runs: select psc
        // from mesta where nazev = "Brno". The table comes from source2; source gives only the
        // column that is compared.
        const std::optional<QString> found = lookup(
            u"select "_s + field(s2, 1, u',') + u" from "_s + field(s2, 0, u',') + u" where "_s +
            field(s1, 1, u',') + u" = \""_s + quote(e.listText()) + quoteMark);
        // No row found counts as an empty value.
        raw = found.value_or(QString());
        break;
    }
    case ParamType::V:
        // The values of a V list are the report author's own text.
        raw = e.valueTexts.value(e.listPosition);
        outside = false;
        break;
    case ParamType::D:
        // date() gives the zero date for a text that is no date, so this text is never empty.
        raw = e.date().toString(u"yyyy-MM-dd"_s);
        outside = false;
        break;
    default:
        raw = e.text;
        break;
    }
    const int position = e.operatorPosition();
    // Quotes first, then splits: for a set operator a,b becomes "a,b" and then ("a","b"); for a
    // variant operator the commas turn into "|", so ^a,b$ becomes "^a|b$".
    const auto valueText = [&](const QString& inner) {
        QString v = quoted(inner);
        if (isSetOperator(position))
            v = u'(' + v.replace(u',', u"\",\""_s) + u')';
        if (isVariantOperator(position))
            v.replace(u',', u'|');
        return v;
    };
    // Only the inner text is escaped, before valueText adds the quotes and commas that belong to
    // the statement.
    QString v = valueText(outside ? quote(raw) : raw);
    QString shown = valueText(raw);
    // Numbers replace the quoted form and go in without quotes or escaping, so checkNumber is what
    // limits them to number text.
    if (e.type() == ParamType::N || e.type() == ParamType::L) {
        v = numberText(e.type(), e.text);
        checkNumber(v, e);
        shown = v;
    }

    const auto conditionOf = [&](const QString& value) {
        // An L condition is the bare number without its operator, and empty for an empty entry.
        if (e.type() == ParamType::L)
            return value;
        if (!value.isEmpty() && value != u"\"\"" && value != u"()")
            return o + u' ' + value;
        // An optional parameter with a default ("key;text", also "key;;" for no condition at
        // all) gets it; any other empty entry compares with the empty text.
        if (e.optional && e.hasDefault)
            return e.defaultText;
        return o + u" \"\""_s;
    };
    return {v, conditionOf(v), conditionOf(shown)};
}

Conditions buildConditions(const ParameterEntries& entries, const QString& preparationScript,
                           const HostPlaceholders& host, const Quote& quote, const Lookup& lookup) {
    Script script(preparationScript);
    QString summary;
    for (const ParameterEntry& e : entries.rows) {
        // Each part starts with a blank and a comma goes between parts, as in: Datum =
        // "2026-01-05", Sklad = "3".
        if (!summary.isEmpty())
            summary += u',';
        const RowCondition rc = rowCondition(e, entries.english, quote, lookup);
        script.replace(u'#' + e.definition.key + u'#', rc.value);
        summary += u' ' + e.definition.label + u' ' + rc.shownCondition;
        // The condition goes in as a value, so placeholders inside a default text are not filled
        // either.
        script.replace(u'%' + e.definition.key + u'%', rc.condition);
    }
    const struct {
        const char16_t* placeholder;
        const char16_t* name;
        const QString& value;
    } hostValues[] = {{u"%_pc_%", u", pc", host.pc},
                      {u"%_dealer_%", u", dealer", host.dealer},
                      {u"%_stredisko_%", u", stredisko", host.centre}};
    for (const auto& h : hostValues) {
        const QString placeholder = QString::fromUtf16(h.placeholder);
        // A host value enters the summary only when the author's script uses its placeholder.
        if (script.containsExactly(placeholder)) {
            summary += QString::fromUtf16(h.name) + h.value;
            script.replace(placeholder, h.value);
        }
    }
    return {script.text(), summary};
}

} // namespace params
