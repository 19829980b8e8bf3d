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

    // The connection is gone: the server went away (2006), the connection was lost (2013,
    // 2055), killed (1927), dropped for inactivity (4031) or the server is shutting down
    // (1053).
    bool connectionLost() const {
        return number_ == 2006 || number_ == 2013 || number_ == 2055 || number_ == 1927 ||
               number_ == 4031 || number_ == 1053;
    }
    // The server cannot be reached (2002 socket, 2003 TCP, 2005 unknown host) or the
    // connection is gone (connectionLost()).
    bool connectionFailed() const {
        return connectionLost() || number_ == 2002 || number_ == 2003 || number_ == 2005;
    }
    const QString& statement() const { return place().statement; }

private:
    unsigned int number_;
};

} // namespace db
