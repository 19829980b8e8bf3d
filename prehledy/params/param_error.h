#pragma once
// The error of the parameter stages: a bad count in a generated list, a position in the initial
// values that is not a whole number, a missing support file, a number parameter that does not
// read as a number. Database errors pass through as db::Error.

#include <QString>

#include <stdexcept>

namespace params {

class ParameterError : public std::runtime_error {
public:
    explicit ParameterError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace params
