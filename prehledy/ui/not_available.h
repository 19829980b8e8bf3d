#pragma once
// The error of a stage whose part of the program is not built into this version: a run that
// reaches it ends with this error instead of a silent success.

#include <QString>

#include <stdexcept>

namespace prehledy {

class NotAvailable : public std::runtime_error {
public:
    explicit NotAvailable(const QString& part)
        : std::runtime_error(part.toStdString()), part_(part) {}
    const QString& part() const { return part_; }

private:
    QString part_;
};

} // namespace prehledy
