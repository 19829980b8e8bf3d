#pragma once
// The shape of the statements in a statement trace: every quoted literal ('..' or "..", with
// backslash escapes and doubled quotes) replaced by "?". Two runs whose values differ but
// whose statements have the same shapes sent statements of the same structure: no value
// ended its literal, started a comment or added a statement.

#include "common/codec.h"

#include <QRegularExpression>
#include <QStringList>

namespace reliabilitytest {

using namespace Qt::StringLiterals;

inline QString statementShape(const QString& statement) {
    QString out;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement[i];
        if (c != u'"' && c != u'\'') {
            out += c;
            continue;
        }
        // A literal: up to its unescaped closing quote (an unclosed one runs to the end).
        for (++i; i < statement.size(); ++i) {
            if (statement[i] == u'\\') {
                ++i;
            } else if (statement[i] == c) {
                if (i + 1 < statement.size() && statement[i + 1] == c)
                    ++i; // a doubled quote stays inside
                else
                    break;
            }
        }
        out += u'?';
    }
    return out;
}

// The statements (query and execute lines) of a statement trace file, as shapes.
inline QStringList traceShapes(const QString& traceFile) {
    QStringList shapes;
    static const QRegularExpression line(u"^\\S+ \\S+ (query|execute) (.*)$"_s);
    for (const QString& l : common::splitLines(common::readCp1250File(traceFile))) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            shapes << m.captured(1) + u' ' + statementShape(m.captured(2));
    }
    return shapes;
}

} // namespace reliabilitytest
