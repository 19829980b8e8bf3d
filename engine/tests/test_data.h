#pragma once
// Where the engine tests find their data files (copied beside the tests, see data/fr3/SOURCES.md).

#include <QString>
#include <QtGlobal>

using namespace Qt::StringLiterals;

inline QString engineTestData(const QString& name) {
    return qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/engine/tests/data/"_s + name;
}
