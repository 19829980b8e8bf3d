#pragma once
// The one error type of the database layer. Every failure of a connection, a statement, a
// result set or a script is thrown as db::Error; nothing in the layer shows a window.

#include "common/error.h"

#include <QString>

namespace db {

class Error : public common::Error {
public:
    // number: the database's error number (mysql_errno), 0 for errors found by the layer
    // itself (unknown field, no current row, not connected ...).
    // text: the database's own error text (or the layer's); message() and text().
    // statement: the statement that failed, passwords masked; empty when none. It is the
    // place's statement and is not part of text().
    Error(unsigned int number, const QString& text, const QString& statement = QString());

    unsigned int number() const { return number_; }

    // The connection is gone: the server went away, the connection was lost or killed.
    bool connectionLost() const {
        return number_ == 2006 || number_ == 2013 || number_ == 2055 || number_ == 1927;
    }
    const QString& statement() const { return place().statement; }

private:
    unsigned int number_;
};

} // namespace db
