/*
 * Lets a report script read or change one column of one row, described by an action text and a
 * record key. Calls enter through call(), which hands them to test() or zapis(). Both go through
 * read(), which checks the definition and the key, fetches the current value and has actionState()
 * decide whether the column is set and what would replace it. Only zapis() goes on to ask the
 * person and run an update. No row data is kept between calls, so each call reads the row afresh.
 */
#include "prehledy/render/report_actions.h"

#include "prehledy/base/session.h"
#include "prehledy/render/render_texts.h"

#include "common/text.h"
#include "db/query.h"
#include "engine/expr/value.h"

using namespace Qt::StringLiterals;

namespace prehledy::render {

ActionDefinition parseAction(const QString& text) {
    const auto f = [&text](int k) { return common::field(text, k, u';'); };
    return {f(0), f(1), f(2), f(3), f(4), f(5)};
}

// For "AN" a NULL, an empty text and "N" count as not set: NULL turns into "A", and "A" into "N".
// For the stamp types whatever is not NULL counts as set, even an empty text, and the toggle goes
// back to NULL.
ActionState actionState(const QString& type, const QString& current, const QString& stampPrefix,
                        const QDateTime& now) {
    ActionState s;
    if (type == u"AN") {
        s.set = !current.isNull() && current != u"N" && !current.isEmpty();
        s.newValue = s.set ? u"N"_s : u"A"_s;
        return s;
    }
    QString stamp;
    // With the prefix "K1" at 14:07:09 on 5 March 2024 the "ID" stamp is "K1240305140709".
    if (type == u"ID")
        stamp = stampPrefix + now.toString(u"yyMMddhhmmss"_s);
    else if (type == u"DA")
        stamp = now.toString(u"yyyy-MM-dd"_s);
    else if (type == u"DT")
        stamp = now.toString(u"yyyy-MM-dd hh:mm:ss"_s);
    else
        return {false, u""_s}; // an unknown type is never set; Zapis writes an empty text
    s.set = !current.isNull();
    s.newValue = s.set ? QString() : stamp;
    return s;
}

// The number is printed anew, not passed through: " 007 " gives "7", while "12a", an empty text or
// a number beyond 64 bits gives no value.
std::optional<QString> wholeNumber(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(n);
}

void ReportActions::tell(const QString& text) {
    s_.interaction().message(text, prehledy::texts::captionPrehledy, MessageIcon::Stop,
                             texts::buttonContinue);
}

// No value means that the person has already been told why, so callers just stop. Both checks come
// before the first statement.
std::optional<ReportActions::Read> ReportActions::read(const QString& actionText,
                                                       const QString& keyText) {
    const bool english = s_.options().english;
    Read r;
    r.action = parseAction(actionText);
    const ActionDefinition& a = r.action;
    // Names come from the action definition only; without them no statement can be made.
    if (a.table.trimmed().isEmpty() || a.column.trimmed().isEmpty() ||
        a.keyColumn.trimmed().isEmpty()) {
        tell(texts::definitionError.pick(english));
        return std::nullopt;
    }
    // The key goes into the statement without quotes: only a whole number is taken.
    const std::optional<QString> key = wholeNumber(keyText);
    if (!key) {
        tell(texts::badRecordKey.pick(english) + keyText);
        return std::nullopt;
    }
    r.key = *key;
    db::Query q(s_.mainConnection(), u"select "_s + a.column + u" from "_s + a.table +
                                         u" where "_s + a.keyColumn + u" = "_s + r.key);
    q.open();
    // No such row reads as NULL.
    const QString current = q.isEmpty() || q.isNull(0) ? QString() : q.text(0);
    q.close();
    const HostProfile& host = s_.host();
    r.state = actionState(a.type, current, host.centre + host.pc_number,
                          now_.isValid() ? now_ : QDateTime::currentDateTime());
    return r;
}

bool ReportActions::test(const QString& action, const QString& key) {
    const std::optional<Read> r = read(action, key);
    // A read that failed counts as not set.
    return r && r->state.set;
}

bool ReportActions::zapis(const QString& action, const QString& key) {
    const std::optional<Read> r = read(action, key);
    if (!r)
        return false;
    const ActionDefinition& a = r->action;
    QuestionRequest question;
    // The wording follows the state just read: questionSet is asked when the value is about to be
    // taken back.
    question.text = r->state.set ? a.questionSet : a.questionUnset;
    question.caption = prehledy::texts::captionPrehledy;
    question.acceptButton = texts::buttonContinue;
    question.rejectButton = prehledy::texts::buttonStorno;
    if (!s_.interaction().question(question))
        return false;
    db::Connection& main = s_.mainConnection();
    // NULL has to stay outside the quotes, otherwise the word itself would be stored as text.
    const QString value = r->state.newValue.isNull()
                              ? u" null "_s
                              : u"\""_s + main.quote(r->state.newValue) + u"\""_s;
    main.execute(u"update "_s + a.table + u"\r\nset "_s + a.column + u" = "_s + value +
                 u"\r\nwhere "_s + a.keyColumn + u" = "_s + r->key);
    // Zero rows, for example because the row was deleted while the question was open, gives false.
    return main.affectedRows() > 0;
}

engine::expr::Value ReportActions::call(const QString& upperName,
                                        std::span<const engine::expr::Value> args) {
    // The script may pass fewer arguments than expected; a missing one becomes a null text instead
    // of an access past the end of the span.
    const auto arg = [&args](size_t i) { return i < args.size() ? args[i].toString() : QString(); };
    if (upperName == u"ZAPIS")
        return engine::expr::Value(zapis(arg(0), arg(1)));
    if (upperName == u"TEST")
        return engine::expr::Value(test(arg(0), arg(1)));
    return {};
}

} // namespace prehledy::render
