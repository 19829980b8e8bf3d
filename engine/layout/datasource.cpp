/*
 * Looks up a data source's field by name, taking the first case-insensitive match.
 */
#include "engine/layout/datasource.h"

namespace engine {

int DataSource::fieldIndex(const QString& name) const {
    for (int i = 0, n = fieldCount(); i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace engine
