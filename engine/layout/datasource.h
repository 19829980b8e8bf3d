#pragma once
// What the layout needs of a data source: a forward cursor over rows with named fields.
// The layout never closes a source; it moves to the first row when a band starts.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace engine {

class DataSource {
public:
    virtual ~DataSource() = default;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int i) const = 0;
    // Index of a field by name ignoring letter case; -1 when there is none.
    virtual int fieldIndex(const QString& name) const;

    virtual void first() = 0;
    virtual void next() = 0;
    // Steps back one row; false when the source cannot (the layout then reads ahead instead).
    virtual bool prior() { return false; }
    virtual bool eof() const = 0;
    // Null QVariant for a NULL value.
    virtual QVariant value(int field) const = 0;
    virtual int recordCount() const { return -1; } // -1: not known
};

// Rows held in memory; for tests and small host data.
class MemoryDataSource : public DataSource {
public:
    MemoryDataSource(QStringList fields, std::vector<std::vector<QVariant>> rows = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    void addRow(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int i) const override { return m_fields.value(i); }
    void first() override { m_pos = 0; }
    void next() override {
        if (m_pos < int(m_rows.size()))
            ++m_pos;
    }
    bool prior() override {
        if (m_pos == 0)
            return false;
        --m_pos;
        return true;
    }
    bool eof() const override { return m_pos >= int(m_rows.size()); }
    QVariant value(int field) const override {
        if (eof() || field < 0 || field >= int(m_rows[size_t(m_pos)].size()))
            return {};
        return m_rows[size_t(m_pos)][size_t(field)];
    }
    int recordCount() const override { return int(m_rows.size()); }

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_pos = 0;
};

} // namespace engine
