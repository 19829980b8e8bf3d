#pragma once
// The error of a stage whose part of the program is not built into this version: a run that
// reaches it ends with this error instead of a silent success.

#include "common/error.h"

#include <QString>

namespace prehledy {

// The message is the part's name; the run shows it after the wording of its language
// (texts::notAvailable).
class NotAvailable : public common::Error {
public:
    explicit NotAvailable(const QString& part) : common::Error(part) {}
    const QString& part() const { return message(); }
};

} // namespace prehledy
