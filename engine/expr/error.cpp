#include "engine/expr/error.h"

namespace engine::expr {

Error::Error(QString message, int position, int line, QString where)
    : m_message(std::move(message)), m_position(position), m_line(line), m_where(std::move(where)) {
    rebuild();
}

void Error::setPosition(int position) {
    m_position = position;
    rebuild();
}

void Error::setLine(int line) {
    m_line = line;
    rebuild();
}

void Error::setWhere(const QString& where) {
    m_where = where;
    rebuild();
}

QString Error::text() const {
    QString t;
    if (!m_where.isEmpty())
        t += m_where;
    if (m_line >= 0) {
        if (!t.isEmpty())
            t += u", "_qs;
        t += u"line "_qs + QString::number(m_line);
    }
    if (!t.isEmpty())
        t += u": "_qs;
    t += m_message;
    if (m_position >= 0)
        t += (m_line >= 0 ? u" (column "_qs + QString::number(m_position + 1)
                          : u" (at position "_qs + QString::number(m_position)) +
             u")"_qs;
    return t;
}

const char* Error::what() const noexcept {
    return m_what.constData();
}

void Error::rebuild() {
    m_what = text().toUtf8();
}

} // namespace engine::expr
