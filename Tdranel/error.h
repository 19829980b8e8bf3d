#pragma once
// The one error of the document generator: a document that cannot be made or stored (missing
// or unreadable template, failed preparation or export, a storing that could not get its
// lock). Database failures arrive as db::Error; the program's entry and the window catch both.

#include <QString>

#include <stdexcept>

namespace tdranel {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace tdranel
