/*
 * Keeps an expression error's full text in step with its place: the constructor and the setters
 * end in rebuild(), which joins handler, line, message and position and leaves out what is
 * unknown. A new setter must do the same, or the text goes stale.
 */
#include "engine/expr/error.h"

using namespace Qt::StringLiterals;

namespace engine::expr {

Error::Error(QString message, int position, int line, QString where)
    : common::Error(std::move(message), common::Place::inStatement(std::move(where), line)),
      m_position(position) {
    rebuild();
}

void Error::setPosition(int position) {
    m_position = position;
    rebuild();
}

void Error::setLine(int line) {
    common::Place p = place();
    p.line = line;
    setPlace(std::move(p));
    rebuild();
}

void Error::setWhere(const QString& where) {
    common::Place p = place();
    p.statement = where;
    setPlace(std::move(p));
    rebuild();
}

void Error::rebuild() {
    QString t;
    if (!where().isEmpty())
        t += where();
    if (line() >= 0) {
        if (!t.isEmpty())
            t += u", "_s;
        t += u"line "_s + QString::number(line());
    }
    if (!t.isEmpty())
        t += u": "_s;
    t += message();
    // Scripts count columns from 1, plain expressions from 0: m_position 4 reads "(column 5)" with
    // a line and "(at position 4)" without.
    if (m_position >= 0)
        t += (line() >= 0 ? u" (column "_s + QString::number(m_position + 1)
                          : u" (at position "_s + QString::number(m_position)) +
             u")"_s;
    setText(t);
}

} // namespace engine::expr
