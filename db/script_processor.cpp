/*
 * Cuts a script into single statements in one pass over its characters and sends them in order on
 * the current connection. The splitter copies text into a growing statement and closes it at a
 * semicolon outside quotes and comments; two helpers tell it how far a quoted part reaches and
 * where a line comment opens. Splitting is finished before the first statement is sent.
 */
#include "db/script_processor.h"

using namespace Qt::StringLiterals;

namespace db {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

} // namespace

// Needs the opening quote at sql[at]. For 'a''b' from 0, the pair at 2 and 3 is stepped over, the
// quote at 5 ends the text and 6 is returned.
qsizetype quotedEnd(QStringView sql, qsizetype at) {
    const qsizetype n = sql.size();
    const QChar quote = sql[at];
    qsizetype j = at + 1;
    while (j < n) {
        if (quote != u'`' && sql[j] == u'\\') {
            j += 2;
            continue;
        }
        if (sql[j] == quote) {
            if (j + 1 < n && sql[j + 1] == quote) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    // An unclosed quote leaves j at n, and a backslash as the last character leaves it at n + 1;
    // the minimum keeps the result within the text.
    return std::min(j + 1, n);
}

// Without a blank after the dashes it is arithmetic: 5--3 stays in the statement.
bool lineCommentAt(QStringView sql, qsizetype at) {
    const qsizetype n = sql.size();
    return sql[at] == u'#' || (sql[at] == u'-' && at + 1 < n && sql[at + 1] == u'-' &&
                               (at + 2 == n || isBlank(sql[at + 2])));
}

ScriptProcessor::ScriptProcessor(Connection& connection) : connection_(&connection) {}

QStringList ScriptProcessor::split(const QString& script) {
    QStringList statements;
    QString current;
    const auto finish = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements.append(statement);
        current.clear();
    };
    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script[i];
        // Quotes are tested first, so a semicolon or comment sign inside them is copied as text.
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A quoted text or name, kept whole.
            const qsizetype j = quotedEnd(script, i);
            current += QStringView(script).mid(i, j - i);
            i = j;
        } else if (lineCommentAt(script, i)) {
            // Comment to the line end; the line end stays.
            while (i < n && script[i] != u'\n' && script[i] != u'\r')
                ++i;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(u"*/"_s, i + 2);
            const qsizetype after = end < 0 ? n : end + 2;
            // "/*! ... */" and "/*M! ... */" are run by the server: they stay in the statement
            // (a ";" inside does not end it). Other comments go.
            const QStringView body = QStringView(script).mid(i + 2);
            if (body.startsWith(u'!') || body.startsWith(u"M!"))
                current += QStringView(script).mid(i, after - i);
            else
                current += u' '; // keeps the words on both sides apart
            i = after;
        } else if (c == u';') {
            finish();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may have no semicolon behind it.
    finish();
    return statements;
}

void ScriptProcessor::execute() {
    const QStringList statements = split(script_);
    for (int position = 0; position < statements.size(); ++position) {
        try {
            connection_->execute(statements[position]);
        } catch (const Error& error) {
            if (errorHandler_)
                errorHandler_(position, error);
            throw;
        }
    }
}

void ScriptProcessor::execute(const QString& script) {
    setScript(script);
    execute();
}

} // namespace db
