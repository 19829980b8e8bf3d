/*
 * Lets the user pick a value from a database table. A select is run and two columns of its rows
 * are copied into parallel lists; the search dialog works on the first list, and the row number it
 * returns selects the value from the second. The two public pick functions differ in how they cut
 * their comma-separated source into table and columns, and in the editor's one ordering the rows.
 */
#include "prehledy/params/option_list.h"

#include "common/text.h"
#include "db/connection.h"
#include "db/query.h"
#include "prehledy/params/search_dialog.h"

using namespace Qt::StringLiterals;

namespace params {

using common::field;

OptionRows readOptionRows(db::Connection& connection, const QString& sql,
                          const QString& searchColumn, const QString& resultColumn) {
    db::Query q(connection, sql);
    q.open();
    const int search = q.requireField(searchColumn);
    const int result = q.requireField(resultColumn);
    OptionRows rows;
    for (q.first(); !q.eof(); q.next()) {
        rows.searchValues << q.text(search);
        rows.resultValues << q.text(result);
    }
    return rows;
}

namespace {

std::optional<QString> pick(const OptionRows& rows, int left, QWidget* parent) {
    const std::optional<int> row = runSearch(rows.searchValues, left, parent);
    if (!row)
        return std::nullopt;
    // The two lists grow together in readOptionRows, so a row number of the searched list fits the
    // result list too.
    return rows.resultValues.value(*row);
}

} // namespace

std::optional<QString> pickParameterOption(db::Connection& connection, const QString& source,
                                           const QString& source2, int left, QWidget* parent) {
    // With source "town,name" and source2 "town,code" this runs "select * from town", searches
    // name and returns code; field 0 of source2 is not read.
    const OptionRows rows = readOptionRows(connection, u"select * from "_s + field(source, 0, u','),
                                           field(source, 1, u','), field(source2, 1, u','));
    return pick(rows, left, parent);
}

std::optional<QString> pickEditorOption(db::Connection& connection, const QString& optionSource,
                                        int left, QWidget* parent) {
    const QString table = field(optionSource, 0, u',');
    const QString order = field(optionSource, 1, u',');
    const OptionRows rows =
        readOptionRows(connection, u"select * from "_s + table + u" order by "_s + order, order,
                       field(optionSource, 2, u','));
    return pick(rows, left, parent);
}

} // namespace params
