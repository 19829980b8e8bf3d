#pragma once
// A db result set as a data source of the engine. The source reads the query where it is and
// never closes it.

#include "db/query.h"
#include "engine/layout/datasource.h"

#include <QHash>

namespace engine {

class DbDataSource : public DataSource {
public:
    explicit DbDataSource(db::Query& query) : m_query(query) {}

    int fieldCount() const override;
    QString fieldName(int i) const override;
    int fieldIndex(const QString& name) const override;
    void first() override;
    void next() override;
    bool prior() override;
    bool eof() const override;
    QVariant value(int field) const override;
    int recordCount() const override;

    // Extra names for fields by position, used when the query has no field of that name
    // (a template written for fixed names over any query).
    void setFieldAliases(QHash<QString, int> aliases) { m_aliases = std::move(aliases); }

private:
    db::Query& m_query;
    QHash<QString, int> m_aliases; // upper-case name -> field position
};

} // namespace engine
