#pragma once
// Description of one column of a result set.

#include <QString>

namespace db {

// How the layer treats a column's values.
enum class FieldKind {
    Integer,  // TINYINT .. BIGINT, YEAR: value() is qlonglong (qulonglong when unsigned)
    Float,    // FLOAT, DOUBLE: double
    Decimal,  // DECIMAL: double from value(); text() keeps every digit
    Date,     // DATE: QDate (zero dates such as 0000-00-00 give a null QVariant)
    Time,     // TIME: QTime (times outside a day give a null QTime; text() has them)
    DateTime, // DATETIME, TIMESTAMP: QDateTime (local time)
    Text,     // CHAR, VARCHAR and ENUM/SET in a text charset: QString decoded from cp1250
    LongText, // TEXT kinds (memo) in a text charset: QString decoded from cp1250
    Binary,   // BINARY, VARBINARY, BLOB kinds and any string column in charset 63: QByteArray
    Bit,      // BIT: qulonglong
    Other     // anything else (GEOMETRY, NULL type ...): QByteArray
};

struct Field {
    QString name;     // column name or alias as the query named it
    QString table;    // table (alias) it comes from; empty for expressions
    QString orgTable; // the real table behind an alias; empty for expressions
    QString orgName;  // the real column name behind an alias
    FieldKind kind = FieldKind::Other;
    int mysqlType = 0;        // enum_field_types of the client library
    unsigned int charset = 0; // character set number; 63 is binary
    unsigned long length = 0; // column length in bytes as the server reports it
    unsigned int decimals = 0;
    bool notNull = false;
    bool primaryKey = false;
    bool isUnsigned = false;

    // True for the plain text kind (Text), the columns a text rewrite touches.
    bool isPlainText() const { return kind == FieldKind::Text; }
    bool isBinary() const { return kind == FieldKind::Binary; }
};

} // namespace db
