#pragma once
// Option lists: a value picked from the rows of a table through the search dialog, for the
// "?" of the parameter dialog and of the value editor. Table and column names come from the
// report definition and are used as written.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace db {
class Connection;
}

namespace params {

struct OptionRows {
    QStringList searchValues; // shown and searched
    QStringList resultValues; // taken
};

// Runs sql and reads the two columns of every row (in the field's text form).
OptionRows readOptionRows(db::Connection& connection, const QString& sql,
                          const QString& searchColumn, const QString& resultColumn);

// The parameter dialog's "?": rows of the table of field 3 ("table,search column"), the
// result column of field 4 ("table,result column"); the search dialog's left edge at left.
std::optional<QString> pickParameterOption(db::Connection& connection, const QString& source,
                                           const QString& source2, int left, QWidget* parent);

// The value editor's "?": option source "table,order column,result column"; rows ordered by
// the order column, which is also the one searched.
std::optional<QString> pickEditorOption(db::Connection& connection, const QString& optionSource,
                                        int left, QWidget* parent);

} // namespace params
