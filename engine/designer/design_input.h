#pragma once
// What the template designer is given: the template file it edits and saves, the data the
// run has open (named as the template names them, e.g. "frxDBDataset1") and the report
// variables the host sets, so that the data tree and the preview show real data.

#include "engine/layout/datasource.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace engine::designer {

struct NamedSource {
    QString name;
    DataSource* source = nullptr; // not owned; outlives the designer
};

struct DesignInput {
    QString templatePath; // read when it exists, written by Save
    std::vector<NamedSource> sources;
    QList<std::pair<QString, QString>> variables; // name, expression (text in apostrophes)
    QString caption;                              // of the window; empty: the file name
};

} // namespace engine::designer
