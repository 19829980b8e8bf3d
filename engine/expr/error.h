#pragma once
// The one error type of expressions, display formats and scripts.

#include <QString>
#include <exception>

namespace engine::expr {

// A compile or evaluation error. It names the place: the position in the expression or memo text
// (0-based character offset), and for scripts the handler (routine) and the 1-based line.
// Callers that know more (the object whose memo failed) add it with setWhere() and rethrow.
class Error : public std::exception {
public:
    explicit Error(QString message, int position = -1, int line = -1, QString where = {});

    const QString& message() const { return m_message; }
    int position() const { return m_position; } // -1: unknown
    int line() const { return m_line; }         // -1: not a script error
    const QString& where() const { return m_where; }

    void setPosition(int position);
    void setLine(int line);
    void setWhere(const QString& where);

    // "where, line L: message (at position P)"; only the parts that are known.
    QString text() const;
    const char* what() const noexcept override; // text() as UTF-8

private:
    void rebuild();
    QString m_message;
    int m_position;
    int m_line;
    QString m_where;
    QByteArray m_what;
};

} // namespace engine::expr
