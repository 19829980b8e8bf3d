#pragma once
// The one error type of expressions, display formats and scripts.

#include "common/error.h"

#include <QString>

namespace engine::expr {

// A compile or evaluation error. It names the place: the position in the expression or memo text
// (0-based character offset), and for scripts the handler (routine) and the 1-based line; the
// line and the handler are the place's line and statement. Callers that know more (the object
// whose memo failed) add it with setWhere() and rethrow.
class Error : public common::Error {
public:
    explicit Error(QString message, int position = -1, int line = -1, QString where = {});

    int position() const { return m_position; } // -1: unknown
    int line() const { return place().line; }   // -1: not a script error
    const QString& where() const { return place().statement; }

    void setPosition(int position);
    void setLine(int line);
    void setWhere(const QString& where);

    // text() (and what()): "where, line L: message (at position P)", only the parts that are
    // known; message() is the message alone.

private:
    void rebuild();
    int m_position;
};

} // namespace engine::expr
