#pragma once
// The one error type of the database layer. Every failure of a connection, a statement, a
// result set or a script is thrown as db::Error; nothing in the layer shows a window.

#include <QString>

#include <stdexcept>

namespace db {

class Error : public std::runtime_error {
public:
    // number: the database's error number (mysql_errno), 0 for errors found by the layer
    // itself (unknown field, no current row, not connected ...).
    // text: the database's own error text (or the layer's).
    // statement: the statement that failed, passwords masked; empty when none.
    Error(unsigned int number, const QString& text, const QString& statement = QString());

    unsigned int number() const { return number_; }
    const QString& text() const { return text_; }
    const QString& statement() const { return statement_; }

    // what() is the UTF-8 form of text().

private:
    unsigned int number_;
    QString text_;
    QString statement_;
};

} // namespace db
