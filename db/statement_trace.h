#pragma once
// The statement trace: every event of the connections that share a trace (connect,
// disconnect, each statement sent or prepared, each error) becomes one line appended to a file,
// "monitor.log" in the working folder by default; the file is never shortened. The last
// 1000 lines are also kept in memory. No password is ever recorded: connect events do not
// show it, and the quoted values of statements that set or name a password are masked.
//
// Line format: "yyyy-MM-dd hh:mm:ss.zzz <kind> <text>", line breaks of the text turned into
// blanks; the file is cp1250 with CR LF line ends.

#include <QString>
#include <QStringList>

#include <deque>

namespace db {

using namespace Qt::StringLiterals;

class StatementTrace {
public:
    // Prepare: a statement given to the server's parser only (db/statement_check.h).
    enum class Kind { Connect, Disconnect, Execute, Query, Prepare, Error };

    static constexpr int memoryLimit = 1000;

    // An empty filePath traces to memory only.
    explicit StatementTrace(const QString& filePath = u"monitor.log"_s);

    const QString& filePath() const { return filePath_; }
    void setFilePath(const QString& filePath) { filePath_ = filePath; }

    // Records one event. The text is masked (maskPasswords) before it is stored.
    // A file that cannot be written is skipped silently: tracing never stops the program.
    void record(Kind kind, const QString& text);

    // The last lines, oldest first; at most memoryLimit.
    QStringList lines() const;
    void clearMemory();

    // The statement with every quoted value ('..' or "..") replaced by '***' when the
    // statement contains PASSWORD or IDENTIFIED (any letter case, also inside words such
    // as MASTER_PASSWORD); other statements are returned unchanged.
    static QString maskPasswords(const QString& statement);

    static QString kindName(Kind kind);

private:
    QString filePath_;
    std::deque<QString> lines_;
};

} // namespace db
