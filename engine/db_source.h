#pragma once
// A db result set as a data source of the engine. The source reads the query where it is and
// never closes it.

#include "db/query.h"
#include "engine/layout/datasource.h"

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

private:
    db::Query& m_query;
};

} // namespace engine
