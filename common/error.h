#pragma once
// The one error base of the programs. Every exception the project throws derives from
// common::Error: what went wrong in the words a person reads, where it happened as far as the
// thrower knows, and what() for code that sees only std::exception. Boundaries (the run driver,
// start-up, the tests) catch this one type and show text().
//
// Header only: libraries that do not link `common` (the expression library) derive from it too.

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace common {

// Where an error happened. Every part is optional.
struct Place {
    QString file;      // the file read or written; empty: none or unknown
    int line = -1;     // 1-based line of the file or script; -1: unknown
    QString statement; // the statement, script routine or object concerned; empty: none

    static Place inFile(QString file, int line = -1) { return {std::move(file), line, {}}; }
    static Place inStatement(QString statement, int line = -1) {
        return {{}, line, std::move(statement)};
    }

    bool operator==(const Place&) const = default;
};

class Error : public std::exception {
public:
    // message: what went wrong, as the person reads it.
    explicit Error(QString message, Place place = {})
        : message_(std::move(message)), place_(std::move(place)) {
        setText(message_);
    }

    const QString& message() const { return message_; }
    const Place& place() const { return place_; }

    // The text shown to the person: the message, unless the class names its place in the text
    // (expression and script errors: "where, line L: message (column C)").
    const QString& text() const { return text_; }

    // The text in the programs' second language (/aj): the English wording when the thrower
    // gave one (setEnglish), else text().
    const QString& wording(bool english) const {
        return english && !english_.isEmpty() ? english_ : text_;
    }
    void setEnglish(QString english) { english_ = std::move(english); }

    // text() as UTF-8; the pointer stays valid as long as the error (or a copy of it) lives.
    const char* what() const noexcept override { return what_.constData(); }

protected:
    // For classes that complete the place after construction, and for those that word their
    // text themselves (setText renews what() as well).
    void setPlace(Place place) { place_ = std::move(place); }
    void setText(QString text) {
        text_ = std::move(text);
        what_ = text_.toUtf8();
    }

private:
    QString message_;
    Place place_;
    QString text_;
    QString english_;
    QByteArray what_;
};

} // namespace common
