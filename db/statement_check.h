#pragma once
// A statement given to the server's parser without running it: the server prepares it (it
// parses it and resolves its tables, columns and functions), the layer reads the announced
// result columns and closes it again. Nothing is executed and no data are read or changed.
// The trace records the statement as "prepare".

#include "db/connection.h"

#include <QString>
#include <QStringList>

namespace db {

struct PreparedStatement {
    // 0 when the server prepared the statement; otherwise its error number and text (1295: the
    // server cannot prepare this kind of statement).
    unsigned int errorNumber = 0;
    QString errorText;
    bool hasResult = false;    // the statement would return rows
    QStringList columns;       // their names, as the server announced them
    unsigned long markers = 0; // "?" the server took for parameter markers

    bool ok() const { return errorNumber == 0; }
};

// Prepares sql on the connection (connecting first when needed) and closes it. A refusal of
// the server is the result; a connection that is lost or cannot be opened throws db::Error.
PreparedStatement prepareOnly(Connection& connection, const QString& sql);

} // namespace db
