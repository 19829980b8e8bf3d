#pragma once
// Runs SQL scripts: the text is split into statements at ";" the way the server's own
// parser reads it, and the statements are sent one after the other.
//
// Splitting: quoted texts '..' and ".." (a doubled quote or a backslash escape inside them
// does not end them) and `..` names are kept whole; comments "-- " (two dashes followed by a
// blank, a tab or the line end), "#" to the line end and "/* .. */" are removed before a
// statement is sent (a removed comment leaves a blank or its line end). Statements are
// trimmed; empty ones (only blanks or comments) are dropped and not counted. Nothing in the
// text is taken for a query parameter (":x" and "?" go to the server unchanged).
//
// Errors: when a statement fails, the error handler (when set) is called with the position
// of the statement (counted from 0 among the statements sent) and the db::Error; then the
// same db::Error is thrown to the caller and the remaining statements are not sent.

#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace db {

class ScriptProcessor {
public:
    using ErrorHandler = std::function<void(int position, const Error& error)>;

    explicit ScriptProcessor(Connection& connection);

    // The connection the statements go to; may be changed between scripts.
    Connection& connection() const { return *connection_; }
    void setConnection(Connection& connection) { connection_ = &connection; }

    // The script text, held as given.
    const QString& script() const { return script_; }
    void setScript(const QString& script) { script_ = script; }
    void clear() { script_.clear(); }

    void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }

    // Splits script() and runs every statement; throws db::Error at the first failure.
    void execute();
    // setScript(script) and execute().
    void execute(const QString& script);

    // The statements of a script as they would be sent.
    static QStringList split(const QString& script);

private:
    Connection* connection_;
    QString script_;
    ErrorHandler errorHandler_;
};

// The lexical rules split() follows, for code that reads statements in other ways:
// One past the end of the quoted text or name that opens at `at` (sql[at] is ', " or `): a
// doubled quote stays inside, in texts a backslash escapes the next character; one left open
// runs to the end.
qsizetype quotedEnd(QStringView sql, qsizetype at);
// Whether a comment to the line end opens at `at`: "#", or "--" followed by a blank or the end.
bool lineCommentAt(QStringView sql, qsizetype at);

} // namespace db
