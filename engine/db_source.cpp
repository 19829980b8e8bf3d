/*
 * Presents a query as a data source whose counts, name lookup, moves and values give neutral
 * answers while the query is closed.
 */
#include "engine/db_source.h"

namespace engine {

int DbDataSource::fieldCount() const {
    return m_query.isOpen() ? m_query.fieldCount() : 0;
}

QString DbDataSource::fieldName(int i) const {
    return m_query.field(i).name;
}

int DbDataSource::fieldIndex(const QString& name) const {
    if (!m_query.isOpen())
        return -1;
    const int i = m_query.fieldIndex(name);
    if (i >= 0 || m_aliases.isEmpty())
        return i;
    // Real column names win over aliases. Alias keys must be stored in upper case to be found, and
    // an alias beyond the current columns, such as 5 with 3 fields, gives -1.
    const int alias = m_aliases.value(name.toUpper(), -1);
    return alias < fieldCount() ? alias : -1;
}

void DbDataSource::first() {
    if (m_query.isOpen())
        m_query.first();
}

void DbDataSource::next() {
    if (m_query.isOpen() && !m_query.eof())
        m_query.next();
}

bool DbDataSource::prior() {
    if (!m_query.isOpen())
        return false;
    m_query.prior();
    return true;
}

bool DbDataSource::eof() const {
    // Standing before the first row counts as the end too, so value() returns a null there after
    // prior() has stepped off the start.
    return !m_query.isOpen() || m_query.eof() || m_query.bof();
}

QVariant DbDataSource::value(int field) const {
    if (eof())
        return {};
    return m_query.value(field);
}

int DbDataSource::recordCount() const {
    return m_query.isOpen() ? int(m_query.rowCount()) : 0;
}

} // namespace engine
