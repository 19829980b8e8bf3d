#pragma once
// Writes the model as a template file (UTF-8 XML, root TfrxReport). Attributes read from a file
// are written back as they were unless the model changed them; default values are left out.

#include "engine/template/model.h"

#include <QByteArray>
#include <QString>

namespace engine {

QByteArray writeTemplate(const Template& report);
bool writeTemplateFile(const Template& report, const QString& path);

} // namespace engine
