#pragma once
// Generated data for real-world templates: every dataset the template names gets a small data
// set with the fields its texts name (numbers for the fields it sums, texts for the rest).

#include "engine/layout/datasource.h"
#include "engine/report.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace enginetest {

using GeneratedData = std::vector<std::unique_ptr<engine::MemoryDataSource>>;

// Gives the loaded report `r` its data; the sources live as long as the returned value.
GeneratedData attachGeneratedData(engine::Report& r, const QByteArray& templateBytes);

} // namespace enginetest
