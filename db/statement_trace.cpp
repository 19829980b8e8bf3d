/*
 * Turns each event into one line, which goes to a bounded list in memory and, when a path is set,
 * to the end of a file. Recording is the single way in: it masks the text, flattens its line
 * breaks and puts time and kind in front, so both places hold the same line.
 */
#include "db/statement_trace.h"

#include "common/codec.h"

#include <QDateTime>
#include <QFile>

using namespace Qt::StringLiterals;

namespace db {

StatementTrace::StatementTrace(const QString& filePath) : filePath_(filePath) {}

QString StatementTrace::kindName(Kind kind) {
    switch (kind) {
    case Kind::Connect:
        return u"connect"_s;
    case Kind::Disconnect:
        return u"disconnect"_s;
    case Kind::Execute:
        return u"execute"_s;
    case Kind::Query:
        return u"query"_s;
    case Kind::Prepare:
        return u"prepare"_s;
    case Kind::Error:
        return u"error"_s;
    }
    return QString();
}

// The two words only switch the masking on; after that all quoted values go, not just the
// password. For example, set password = "a""b" becomes set password = '***'.
QString StatementTrace::maskPasswords(const QString& statement) {
    if (!statement.contains(QLatin1String("password"), Qt::CaseInsensitive) &&
        !statement.contains(QLatin1String("identified"), Qt::CaseInsensitive))
        return statement;
    // Replace every quoted value; a quote inside is ended only by its own kind, a doubled
    // quote or a backslash escape stays inside.
    QString out;
    out.reserve(statement.size());
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = statement[i];
        if (c != u'\'' && c != u'"') {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n) {
            if (statement[j] == u'\\') {
                j += 2;
                continue;
            }
            if (statement[j] == c) {
                if (j + 1 < n && statement[j + 1] == c) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // The mask has a fixed length and single quotes, so it shows neither the length nor the
        // quote sign of the value. An unclosed quote is masked to the end of the statement.
        out += u"'***'"_s;
        i = j; // the closing quote (or the end)
    }
    return out;
}

void StatementTrace::record(Kind kind, const QString& text) {
    QString oneLine = maskPasswords(text);
    // The pair is replaced before its single characters, so CR LF gives one blank and not two.
    oneLine.replace(u"\r\n"_s, u" "_s);
    oneLine.replace(u'\r', u' ');
    oneLine.replace(u'\n', u' ');
    const QString line = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s) +
                         u' ' + kindName(kind) + u' ' + oneLine;
    lines_.push_back(line);
    while (lines_.size() > static_cast<size_t>(memoryLimit))
        lines_.pop_front();
    if (filePath_.isEmpty())
        return;
    // The file is opened and closed for each event, so a path changed by setFilePath() counts from
    // the next one.
    QFile file(filePath_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(common::toCp1250(line) + "\r\n");
}

QStringList StatementTrace::lines() const {
    return QStringList(lines_.begin(), lines_.end());
}

void StatementTrace::clearMemory() {
    lines_.clear();
}

} // namespace db
