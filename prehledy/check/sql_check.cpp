#include "prehledy/check/sql_check.h"

#include "prehledy/check/schema.h"
#include "prehledy/collate/scripts.h"
#include "prehledy/params/conditions.h"
#include "prehledy/params/parameter_stage.h"

#include "common/codec.h"
#include "common/error.h"
#include "common/site.h"
#include "db/error.h"
#include "db/script_processor.h"
#include "db/statement_check.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace check {

namespace {

// ---- Reading statements: words, quoted names and texts, punctuation ------------------------

struct Token {
    enum Kind { Word, Name, Text, Punct } kind;
    QString text; // words as written; names without their back quotes
    qsizetype begin = 0;
    qsizetype end = 0;
};

QList<Token> tokens(const QString& sql) {
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (db::lineCommentAt(sql, i)) {
            // A comment to the line end (a query sent whole still has its comments).
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (c == u'/' && next == u'*' && i + 2 < n && sql[i + 2] != u'!') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // The text between the quotes; a name's doubled back quote is one.
            const qsizetype j = db::quotedEnd(sql, i);
            const bool closed = j - i >= 2 && sql[j - 1] == c;
            QString inner = sql.mid(i + 1, j - i - (closed ? 2 : 1));
            inner.replace(QString(2, c), QString(c));
            out.append({c == u'`' ? Token::Name : Token::Text, inner, i, j});
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' ||
                             sql[j] == u'@'))
                ++j;
            out.append({Token::Word, sql.mid(i, j - i), i, j});
            i = j;
        } else {
            out.append({Token::Punct, QString(c), i, i + 1});
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, QLatin1StringView word) {
    return t.kind == Token::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, QChar c) {
    return t.kind == Token::Punct && t.text == QString(c);
}

// The first word of a statement, lower case ("(select" gives "select").
QString firstWord(const QString& sql) {
    for (const Token& t : tokens(sql.left(200)))
        if (t.kind == Token::Word)
            return t.text.toLower();
    return {};
}

// The first line with text, for people: at most 80 characters.
QString firstLine(const QString& statement) {
    for (const QString& line : common::splitLines(statement)) {
        const QString t = line.simplified();
        if (!t.isEmpty())
            return t.size() > 80 ? t.left(79) + u'…' : t;
    }
    return {};
}

// The quoted parts of a server message ("Table 'db.t' doesn't exist" gives db.t).
QString quotedPart(const QString& message) {
    static const QRegularExpression quoted(u"'([^']*)'"_s);
    const auto m = quoted.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A script as the script processor holds it: every line ended by CR LF.
QString heldText(const Definition& definition, const QString& column) {
    QString held;
    for (const QString& line : definition.lines(column))
        held += line + u"\r\n"_s;
    return held;
}

// Words after which a table reference ends and something else starts: an alias is any other
// word.
bool endsTableReference(const Token& t) {
    static const QSet<QString> words = {
        u"where"_s,     u"join"_s,      u"inner"_s,         u"left"_s,   u"right"_s,
        u"cross"_s,     u"natural"_s,   u"straight_join"_s, u"full"_s,   u"on"_s,
        u"using"_s,     u"group"_s,     u"order"_s,         u"having"_s, u"limit"_s,
        u"union"_s,     u"except"_s,    u"intersect"_s,     u"window"_s, u"for"_s,
        u"lock"_s,      u"into"_s,      u"procedure"_s,     u"use"_s,    u"ignore"_s,
        u"force"_s,     u"partition"_s, u"set"_s,           u"values"_s, u"select"_s,
        u"returning"_s, u"outer"_s};
    if (t.kind == Token::Punct || t.kind == Token::Text)
        return true;
    return t.kind == Token::Word && words.contains(t.text.toLower());
}

// Words that end a FROM clause at their level of brackets.
bool endsFromClause(const Token& t) {
    static const QSet<QString> words = {u"where"_s,     u"group"_s, u"order"_s,  u"having"_s,
                                        u"limit"_s,     u"union"_s, u"window"_s, u"select"_s,
                                        u"into"_s,      u"set"_s,   u"values"_s, u"except"_s,
                                        u"intersect"_s, u"for"_s,   u"lock"_s,   u"returning"_s};
    return t.kind == Token::Word && words.contains(t.text.toLower());
}

// ---- What a statement does to the tables of the run ---------------------------------------

const QString nameRx = uR"(((?:`[^`]+`|[\w$]+)(?:\.(?:`[^`]+`|[\w$]+))?))"_s;

struct CreateStatement {
    QString name;
    bool temporary = false;
    bool orReplace = false;
    bool ifNotExists = false;
    bool view = false;
    QString definitions; // the text inside "( ... )" after the name, when it defines columns
    QString select;      // the query that fills it ("create table x [as] select ...")
    QString like;        // "create table x like y"
    bool other = false;  // something else follows (options, definitions and a query)
};

std::optional<CreateStatement> createStatement(const QString& sql) {
    static const QRegularExpression table(
        uR"(^create\s+(or\s+replace\s+)?(temporary\s+)?table\s+(if\s+not\s+exists\s+)?)"_s +
            nameRx + uR"(\s*(.*)$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression view(
        uR"(^create\s+(or\s+replace\s+)?(?:algorithm\s*=\s*\w+\s+)?(?:definer\s*=\s*\S+\s+)?(?:sql\s+security\s+\w+\s+)?view\s+(if\s+not\s+exists\s+)?)"_s +
            nameRx + uR"(\s+as\s+(.*)$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression query(uR"(^(?:as\s+)?((?:select|with)\b.*)$)"_s,
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression like(uR"(^like\s+)"_s + nameRx + uR"(\s*$)"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    CreateStatement c;
    if (const auto v = view.match(sql); v.hasMatch()) {
        c.view = true;
        c.orReplace = !v.captured(1).isEmpty();
        c.ifNotExists = !v.captured(2).isEmpty();
        c.name = unquotedName(v.captured(3));
        c.select = v.captured(4);
        return c;
    }
    const auto m = table.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    c.orReplace = !m.captured(1).isEmpty();
    c.ifNotExists = !m.captured(3).isEmpty();
    c.temporary = !m.captured(2).isEmpty();
    c.name = unquotedName(m.captured(4));
    const QString rest = m.captured(5).trimmed();
    if (const auto l = like.match(rest); l.hasMatch()) {
        c.like = unquotedName(l.captured(1));
        return c;
    }
    QString after = rest; // what follows the definitions
    if (rest.startsWith(u'(')) {
        // The bracket's end, quoted texts and names skipped.
        int depth = 0;
        qsizetype close = -1;
        for (const Token& t : tokens(rest)) {
            if (isPunct(t, u'('))
                ++depth;
            else if (isPunct(t, u')') && --depth == 0) {
                close = t.begin;
                break;
            }
        }
        if (close < 0) {
            c.other = true;
            return c;
        }
        const QString inside = rest.mid(1, close - 1).trimmed();
        after = rest.mid(close + 1).trimmed();
        if (query.match(inside).hasMatch() && after.isEmpty()) {
            c.select = inside;
            return c;
        }
        c.definitions = inside;
    }
    // Table options (ENGINE=, DEFAULT CHARSET= ...) may stand before the query that fills it.
    for (const Token& t : tokens(after)) {
        if (isPunct(t, u'(')) // options do not open brackets
            break;
        if (isWord(t, "select"_L1) || isWord(t, "with"_L1)) {
            c.select = after.mid(t.begin);
            return c;
        }
    }
    if (!after.isEmpty() && c.definitions.isEmpty())
        c.other = true;
    return c;
}

// The column names of "( definitions )": the first name of every item that is not a key,
// an index or a constraint.
QStringList definedColumns(const QString& definitions) {
    static const QSet<QString> notColumns = {
        u"primary"_s,    u"key"_s,   u"index"_s,    u"unique"_s,  u"foreign"_s,
        u"constraint"_s, u"check"_s, u"fulltext"_s, u"spatial"_s, u"period"_s};
    QStringList columns;
    int depth = 0;
    bool itemStart = true;
    for (const Token& t : tokens(definitions)) {
        if (isPunct(t, u'('))
            ++depth;
        else if (isPunct(t, u')'))
            --depth;
        else if (isPunct(t, u',') && depth == 0) {
            itemStart = true;
            continue;
        } else if (itemStart && depth == 0 && (t.kind == Token::Word || t.kind == Token::Name)) {
            if (t.kind == Token::Name || !notColumns.contains(t.text.toLower()))
                columns << t.text;
        }
        itemStart = false;
    }
    return columns;
}

QStringList namesAfter(const QString& sql, const QRegularExpression& head) {
    const auto m = head.match(sql);
    if (!m.hasMatch())
        return {};
    QStringList names;
    for (QString part : sql.mid(m.capturedEnd()).split(u',')) {
        part = part.trimmed();
        part = part.section(QRegularExpression(u"\\s+"_s), 0, 0);
        if (!part.isEmpty())
            names << unquotedName(part);
    }
    return names;
}

// "insert into t [(a, b)] select ..." or "... values (...)": the target, its column list and
// what fills it (the query, or "values (...)" as a statement of its own).
struct InsertInto {
    QString table;
    std::optional<QStringList> columns;
    QString source;
    bool values = false;
};

std::optional<InsertInto> insertInto(const QString& sql) {
    static const QRegularExpression head(
        uR"(^(?:insert|replace)\s+(?:(?:low_priority|delayed|high_priority|ignore)\s+)*(?:into\s+)?)"_s +
            nameRx + uR"(\s*(?:\(([^()]*)\))?\s*(?:(values?)\s*(\(.*)|((?:select|with)\b.*))$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = head.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    InsertInto insert;
    insert.table = unquotedName(m.captured(1));
    if (m.capturedLength(2) > 0) {
        QStringList columns;
        for (const QString& c : m.captured(2).split(u','))
            columns << unquotedName(c);
        insert.columns = columns;
    }
    insert.values = m.capturedLength(3) > 0;
    insert.source = insert.values ? u"values "_s + m.captured(4) : m.captured(5);
    return insert;
}

// An update or a delete as the query that reads what it reads: "update t [join ...] set a = x,
// b = y where c" gives "select a, x, b, y from t [join ...] where c" (the targets named too, so
// that the server finds them), "delete from t where c" gives "select 1 from t where c".
// Nothing for other forms.
std::optional<QString> readingForm(const QString& sql) {
    const QList<Token> ts = tokens(sql);
    if (ts.isEmpty())
        return std::nullopt;
    const auto atLevel0 = [&](qsizetype from, const auto& found) -> qsizetype {
        int depth = 0;
        for (qsizetype i = from; i < ts.size(); ++i) {
            if (isPunct(ts[i], u'('))
                ++depth;
            else if (isPunct(ts[i], u')'))
                --depth;
            else if (depth == 0 && found(ts[i]))
                return i;
        }
        return -1;
    };
    const auto tail = [&](const Token& t) {
        return isWord(t, "where"_L1) || isWord(t, "order"_L1) || isWord(t, "limit"_L1) ||
               isWord(t, "returning"_L1);
    };
    if (isWord(ts[0], "delete"_L1)) {
        qsizetype i = 1;
        while (i < ts.size() && (isWord(ts[i], "low_priority"_L1) || isWord(ts[i], "quick"_L1) ||
                                 isWord(ts[i], "ignore"_L1)))
            ++i;
        if (i + 1 >= ts.size() || !isWord(ts[i], "from"_L1))
            return std::nullopt;
        const qsizetype end = atLevel0(i + 1, tail);
        const QString tables =
            sql.mid(ts[i + 1].begin, end < 0 ? -1 : ts[end].begin - ts[i + 1].begin);
        if (tables.contains(u','))
            return std::nullopt; // several tables: the forms with USING or a table list
        return u"select 1 from "_s + tables + (end < 0 ? QString() : u' ' + sql.mid(ts[end].begin));
    }
    if (!isWord(ts[0], "update"_L1))
        return std::nullopt;
    qsizetype i = 1;
    while (i < ts.size() && (isWord(ts[i], "low_priority"_L1) || isWord(ts[i], "ignore"_L1)))
        ++i;
    const qsizetype set = atLevel0(i, [](const Token& t) { return isWord(t, "set"_L1); });
    if (i >= ts.size() || set < 0 || set + 1 >= ts.size())
        return std::nullopt;
    const QString tables = sql.mid(ts[i].begin, ts[set].begin - ts[i].begin);
    const qsizetype end = atLevel0(set + 1, tail);
    const QString assignments =
        sql.mid(ts[set + 1].begin, end < 0 ? -1 : ts[end].begin - ts[set + 1].begin);
    // Each assignment "target = value" at the top level of brackets.
    QStringList items;
    const QList<Token> as = tokens(assignments);
    int depth = 0;
    qsizetype start = 0;
    qsizetype equals = -1;
    const auto finish = [&](qsizetype stop) {
        if (equals < 0)
            return false;
        items << assignments.mid(start, equals - start).trimmed()
              << assignments.mid(equals + 1, stop - equals - 1).trimmed();
        return true;
    };
    for (const Token& t : as) {
        if (isPunct(t, u'('))
            ++depth;
        else if (isPunct(t, u')'))
            --depth;
        else if (depth == 0 && isPunct(t, u'=') && equals < 0)
            equals = t.begin;
        else if (depth == 0 && isPunct(t, u',')) {
            if (!finish(t.begin))
                return std::nullopt;
            start = t.end;
            equals = -1;
        }
    }
    if (!finish(assignments.size()))
        return std::nullopt;
    return u"select "_s + items.join(u", "_s) + u" from "_s + tables +
           (end < 0 ? QString() : u' ' + sql.mid(ts[end].begin));
}

// The columns of a table after "alter table t CLAUSES": columns added, dropped, renamed; keys,
// indexes and options leave them as they are. Nothing when a clause is not understood.
std::optional<QStringList> alteredColumns(QStringList columns, const QString& clauses) {
    static const QSet<QString> keys = {u"index"_s,     u"key"_s,     u"unique"_s,     u"primary"_s,
                                       u"fulltext"_s,  u"spatial"_s, u"constraint"_s, u"foreign"_s,
                                       u"partition"_s, u"check"_s};
    static const QSet<QString> options = {
        u"engine"_s,    u"default"_s,        u"charset"_s, u"character"_s, u"collate"_s,
        u"comment"_s,   u"auto_increment"_s, u"order"_s,   u"convert"_s,   u"row_format"_s,
        u"modify"_s,    u"alter"_s,          u"disable"_s, u"enable"_s,    u"force"_s,
        u"algorithm"_s, u"lock"_s,           u"type"_s};
    // The clauses at the top level of brackets.
    QList<QList<Token>> parts{{}};
    int depth = 0;
    for (const Token& t : tokens(clauses)) {
        if (isPunct(t, u'('))
            ++depth;
        else if (isPunct(t, u')'))
            --depth;
        if (depth == 0 && isPunct(t, u',')) {
            parts.append(QList<Token>());
            continue;
        }
        parts.last().append(t);
    }
    const auto name = [](const Token& t) { return t.kind == Token::Word || t.kind == Token::Name; };
    const auto indexOf = [&](const QString& column) -> qsizetype {
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const QList<Token>& part : parts) {
        if (part.isEmpty() || part[0].kind != Token::Word)
            return std::nullopt;
        const QString verb = part[0].text.toLower();
        qsizetype i = 1;
        const auto skip = [&](QLatin1StringView word) {
            if (i < part.size() && isWord(part[i], word))
                ++i;
        };
        if (options.contains(verb))
            continue;
        if (verb == u"add"_s) {
            if (i < part.size() && part[i].kind == Token::Word &&
                keys.contains(part[i].text.toLower()))
                continue;
            skip("column"_L1);
            if (i < part.size() && isWord(part[i], "if"_L1))
                i += 3; // if not exists
            if (i < part.size() && isPunct(part[i], u'('))
                return std::nullopt; // several columns in brackets
            if (i >= part.size() || !name(part[i]))
                return std::nullopt;
            if (!columns.contains(part[i].text, Qt::CaseInsensitive))
                columns << part[i].text;
        } else if (verb == u"drop"_s) {
            if (i < part.size() && part[i].kind == Token::Word &&
                keys.contains(part[i].text.toLower()))
                continue;
            skip("column"_L1);
            if (i < part.size() && isWord(part[i], "if"_L1))
                i += 2; // if exists
            if (i >= part.size() || !name(part[i]))
                return std::nullopt;
            if (const qsizetype at = indexOf(part[i].text); at >= 0)
                columns.removeAt(at);
        } else if (verb == u"change"_s) {
            skip("column"_L1);
            if (i < part.size() && isWord(part[i], "if"_L1))
                i += 2;
            if (i + 1 >= part.size() || !name(part[i]) || !name(part[i + 1]))
                return std::nullopt;
            const qsizetype at = indexOf(part[i].text);
            if (at < 0)
                return std::nullopt;
            columns[at] = part[i + 1].text;
        } else if (verb == u"rename"_s) {
            if (i < part.size() && (isWord(part[i], "index"_L1) || isWord(part[i], "key"_L1)))
                continue;
            if (i >= part.size() || !isWord(part[i], "column"_L1))
                return std::nullopt;
            ++i;
            if (i + 2 >= part.size() || !isWord(part[i + 1], "to"_L1))
                return std::nullopt;
            const qsizetype at = indexOf(part[i].text);
            if (at < 0)
                return std::nullopt;
            columns[at] = part[i + 2].text;
        } else {
            return std::nullopt;
        }
    }
    return columns;
}

// ---- One run of a definition's scripts ------------------------------------------------------

// How far the check could see: a place of the run that makes the later statements uncertain.
struct Blind {
    QString where;
    QString czech;
    QString english;
};

class ScriptRun {
public:
    // schema: the database's tables (nullptr for the second server of a remote copy: its
    // tables are not known beforehand).
    ScriptRun(db::Connection& connection, const Schema* schema, CheckContext& context,
              Findings& findings)
        : connection_(connection), schema_(schema), context_(context), findings_(findings),
          database_(schema ? schema->database() : connection.settings().database) {}

    // A script split as the processor splits it; each statement prepared in turn.
    void script(const QString& name, const QString& text) {
        const QStringList statements = db::ScriptProcessor::split(text);
        for (int i = 0; i < statements.size(); ++i)
            statement(name, i, statements[i], false);
    }

    // A script whose statements are not checked: only what it makes is taken in.
    void learn(const QString& name, const QString& text) {
        const QStringList statements = db::ScriptProcessor::split(text);
        for (int i = 0; i < statements.size(); ++i)
            learnFrom(placeOf(name, i), statements[i], nullptr);
    }

    // A query sent whole, as the main query sends it. Returns its result columns.
    std::optional<QStringList> query(const QString& name, const QString& text) {
        if (text.trimmed().isEmpty()) {
            findings_.error(kind::sqlStatement, name,
                            tr(u"Dotaz je prázdný; běh ho nemůže otevřít."_s,
                               u"The query is empty; the run cannot open it."_s));
            return std::nullopt;
        }
        return statement(name, -1, text, true);
    }

    // Whether the run has made the table by now.
    bool makes(const QString& name) const { return findMade(name) != nullptr; }

    // The tables made so far whose columns are known, by lower-cased name.
    void exportColumns(QHash<QString, QStringList>& into) const {
        for (const Made& m : made_)
            if (m.columns)
                into.insert(m.name.toLower(), *m.columns);
    }

    // A table the run makes outside the scripts (the remote copy).
    void made(const QString& name, const QString& where, std::optional<QStringList> columns) {
        dropMade(name);
        made_.append({key(name), unquotedName(name), where, false, std::move(columns)});
    }

private:
    struct Made {
        QString key;
        QString name;
        QString where;
        bool temporary = false;
        std::optional<QStringList> columns;
    };

    QString tr(const QString& czech, const QString& english) const {
        return context_.tr(czech, english);
    }

    static QString placeOf(const QString& script, int position) {
        return position < 0 ? script : script + u':' + QString::number(position);
    }

    // "statement 2 of pripr (counted from 0) "select ..."" for the texts.
    QString described(const QString& script, int position, const QString& sql) const {
        const QString line = firstLine(sql);
        if (position < 0)
            return tr(u"%1: „%2“"_s, u"%1: “%2”"_s).arg(script, line);
        return tr(u"příkaz %1 skriptu %2 (počítáno od 0): „%3“"_s,
                  u"statement %1 of %2 (counted from 0): “%3”"_s)
            .arg(QString::number(position), script, line);
    }

    // The name a table is kept under: without the current database, folded when the server
    // folds names.
    QString key(const QString& name) const {
        QString n = unquotedName(name);
        const qsizetype dot = n.indexOf(u'.');
        if (dot >= 0 && n.left(dot) == database_)
            n = n.mid(dot + 1);
        return folds() ? n.toLower() : n;
    }
    bool folds() const { return schema_ && schema_->foldsNames(); }

    const Made* findMade(const QString& name) const {
        const QString k = key(name);
        for (auto it = made_.crbegin(); it != made_.crend(); ++it)
            if (it->key == k)
                return &*it;
        return nullptr;
    }
    void dropMade(const QString& name) {
        const QString k = key(name);
        made_.removeIf([&](const Made& m) { return m.key == k; });
    }
    // Whether the table is there at this point of the run (nullopt: not known).
    std::optional<bool> exists(const QString& name) const {
        if (findMade(name))
            return true;
        if (!schema_ || blind_)
            return std::nullopt;
        return !dropped_.contains(key(name)) && schema_->hasTable(unquotedName(name));
    }

    // Whether the statement names the table (by its key) other than as a qualifier.
    bool namesTable(const QList<Token>& ts, const QString& k) const {
        for (qsizetype i = 0; i < ts.size(); ++i)
            if (isTableWord(ts, i) && tokenKey(ts[i]) == k)
                return true;
        return false;
    }
    QString tokenKey(const Token& t) const { return folds() ? t.text.toLower() : t.text; }
    // A word or name that is not a column's qualifier ("x." or ".x").
    static bool isTableWord(const QList<Token>& ts, qsizetype i) {
        const Token& t = ts[i];
        if (t.kind != Token::Word && t.kind != Token::Name)
            return false;
        return !(i > 0 && isPunct(ts[i - 1], u'.')) &&
               !(i + 1 < ts.size() && isPunct(ts[i + 1], u'.'));
    }
    bool namesMade(const QList<Token>& ts) const {
        for (const Made& m : made_)
            if (m.columns && namesTable(ts, m.key))
                return true;
        return false;
    }
    QString alteredTable(const QList<Token>& ts) const {
        for (const QString& k : altered_)
            if (namesTable(ts, k))
                return k;
        return {};
    }

    // The statement with every made table of known columns, where it is read after FROM or
    // JOIN, replaced by a derived table of its columns: "(select NULL as `a`, ...) as `x`".
    // text is empty when nothing was replaced; unreplaced is a made table that the statement
    // names elsewhere or whose columns are not known (it is then prepared with what the
    // database holds now, if anything).
    struct StandIn {
        QString text;
        const Made* unreplaced = nullptr;
    };
    StandIn standIn(const QString& sql, const QList<Token>& ts) const {
        StandIn result;
        QSet<qsizetype> replacedAt;
        const auto unreplaced = [&] {
            for (qsizetype i = 0; i < ts.size(); ++i)
                if (!replacedAt.contains(i) && isTableWord(ts, i))
                    if (const Made* m = findMade(ts[i].text); m && tokenKey(ts[i]) == m->key)
                        return m;
            return static_cast<const Made*>(nullptr);
        };
        const QString first = firstWord(sql);
        if (first == u"delete"_s || first == u"truncate"_s || first == u"drop"_s ||
            first == u"alter"_s || first == u"rename"_s || first == u"lock"_s ||
            first == u"load"_s || first == u"handler"_s) {
            result.unreplaced = unreplaced();
            return result;
        }
        struct Level {
            bool inFrom = false;
            bool inCondition = false;
        };
        QList<Level> levels{Level{}};
        QString out;
        qsizetype copied = 0;
        for (qsizetype i = 0; i < ts.size(); ++i) {
            const Token& t = ts[i];
            Level& level = levels.last();
            if (isPunct(t, u'(')) {
                levels.append(Level{});
                continue;
            }
            if (isPunct(t, u')')) {
                if (levels.size() > 1)
                    levels.removeLast();
                continue;
            }
            if (isWord(t, "from"_L1) || isWord(t, "join"_L1) || isWord(t, "straight_join"_L1)) {
                level.inFrom = true;
                level.inCondition = false;
                continue;
            }
            if (isWord(t, "on"_L1) || isWord(t, "using"_L1)) {
                level.inCondition = true;
                continue;
            }
            if (endsFromClause(t)) {
                level.inFrom = false;
                continue;
            }
            if (t.kind != Token::Word && t.kind != Token::Name)
                continue;
            if (i == 0 || !level.inFrom || level.inCondition)
                continue;
            const Token& before = ts[i - 1];
            const bool tablePlace = isWord(before, "from"_L1) || isWord(before, "join"_L1) ||
                                    isWord(before, "straight_join"_L1) || isPunct(before, u',');
            if (!tablePlace || (i + 1 < ts.size() && isPunct(ts[i + 1], u'.')))
                continue;
            const Made* m = findMade(t.text);
            if (!m || !m->columns || m->columns->isEmpty() || tokenKey(t) != m->key)
                continue;
            QStringList columns;
            for (QString c : *m->columns)
                columns << u"NULL as `"_s + c.replace(u'`', u"``"_s) + u'`';
            QString derived = u"(select "_s + columns.join(u", "_s) + u')';
            const bool alias =
                i + 1 < ts.size() && (isWord(ts[i + 1], "as"_L1) || !endsTableReference(ts[i + 1]));
            if (!alias)
                derived += u" as `"_s + QString(t.text).replace(u'`', u"``"_s) + u'`';
            out += QStringView(sql).mid(copied, t.begin - copied);
            out += derived;
            copied = t.end;
            replacedAt.insert(i);
        }
        result.unreplaced = unreplaced();
        if (replacedAt.isEmpty())
            return result;
        out += QStringView(sql).mid(copied);
        result.text = out;
        return result;
    }

    // Prepares one statement (its stand-in where made tables are read), reports what the
    // server says, takes in what it makes. Returns the result columns when asked for.
    std::optional<QStringList> statement(const QString& script, int position, const QString& sql,
                                         bool wantColumns) {
        const QString where = placeOf(script, position);
        const QString place = described(script, position, sql);
        const QString first = firstWord(sql);
        std::optional<CreateStatement> create = createStatement(sql);

        // What is given to the parser. An insert into, an update of or a delete from a table
        // the run makes cannot be prepared against it (it is not there, or not as the run makes
        // it): what it reads is prepared instead (the query or the value list of the insert;
        // the assignments and the condition as a query over the table).
        QString prepared = sql;
        std::optional<InsertInto> insert;
        const Made* target = nullptr;
        if (!create) {
            insert = insertInto(sql);
            if (insert && (target = findMade(insert->table)))
                prepared = insert->source;
            else if ((first == u"update"_s || first == u"delete"_s) && namesMade(tokens(sql)))
                if (const std::optional<QString> reading = readingForm(sql))
                    prepared = *reading;
        }
        QList<Token> ts = tokens(prepared);
        StandIn substituted = standIn(prepared, ts);
        db::PreparedStatement p =
            db::prepareOnly(connection_, substituted.text.isEmpty() ? prepared : substituted.text);
        const bool syntax = p.errorNumber == 1064 || p.errorNumber == 1149;
        if (syntax && target && insert->values) {
            // A value list the server does not take on its own (ON DUPLICATE KEY ...).
            findings_.notChecked(kind::sqlObject, where,
                                 tr(u"Plní tabulku %1, kterou vytváří %2; bez spuštění ji nelze "
                                    u"ověřit (%3)."_s,
                                    u"Fills table %1, which %2 makes; it cannot be checked "
                                    u"without running (%3)."_s)
                                     .arg(target->name, target->where, place));
            learnFrom(where, sql, nullptr, create);
            return std::nullopt;
        }
        if (syntax && (prepared != sql || !substituted.text.isEmpty())) {
            // The rewriting's fault, not the author's: the statement as written.
            p = db::prepareOnly(connection_, sql);
            ts = tokens(sql);
            substituted.unreplaced = nullptr;
            for (qsizetype i = 0; i < ts.size() && !substituted.unreplaced; ++i)
                if (isTableWord(ts, i))
                    if (const Made* m = findMade(ts[i].text); m && tokenKey(ts[i]) == m->key)
                        substituted.unreplaced = m;
            target = nullptr;
        }
        const Made* uncertain = substituted.unreplaced;

        std::optional<QStringList> columns;
        if (p.ok()) {
            if (p.markers > 0) {
                findings_.error(
                    kind::sqlStatement, where,
                    tr(u"Příkaz obsahuje „?“ mimo uvozovky; server ho v příkazu poslaném jako "
                       u"text nepřijme (%1)."_s,
                       u"The statement holds a “?” outside quotes; the server refuses it in a "
                       u"statement sent as text (%1)."_s)
                        .arg(place));
            } else if (target) {
                checkInsert(*insert, *target, p, where, place);
            } else if (const Made* m = uncertain; m && wantColumns) {
                findings_.notChecked(
                    kind::sqlObject, where,
                    tr(u"Čte tabulku %1, kterou vytváří %2; její sloupce ukáže až spuštění (%3)."_s,
                       u"Reads table %1, which %2 makes; its columns are known only when it "
                       u"runs (%3)."_s)
                        .arg(m->name, m->where, place));
            } else {
                if (p.hasResult)
                    columns = p.columns;
                if (first == u"call"_s)
                    findings_.notChecked(
                        kind::sqlStatement, where,
                        tr(u"Volá proceduru; co udělá, ukáže až spuštění (%1)."_s,
                           u"Calls a procedure; what it does is known only when it runs (%1)."_s)
                            .arg(place));
            }
        } else {
            classify(p, where, place, ts, uncertain);
        }
        // The columns of the query that fills a new table: that query prepared alone.
        std::optional<QStringList> selectColumns;
        if (p.ok() && create && !create->select.isEmpty()) {
            const StandIn select = standIn(create->select, tokens(create->select));
            const db::PreparedStatement q =
                db::prepareOnly(connection_, select.text.isEmpty() ? create->select : select.text);
            if (q.ok() && q.hasResult && !select.unreplaced)
                selectColumns = q.columns;
        }
        learnFrom(where, sql, &p, create, selectColumns);
        return wantColumns ? columns : std::nullopt;
    }

    // The columns an insert names, or the number it fills, against the made table's columns.
    void checkInsert(const InsertInto& insert, const Made& target, const db::PreparedStatement& p,
                     const QString& where, const QString& place) {
        if (!target.columns)
            return; // the table is there when the run gets here; its columns are not known
        const QStringList& have = *target.columns;
        if (insert.columns) {
            for (const QString& c : *insert.columns)
                if (!have.contains(c, Qt::CaseInsensitive)) {
                    findings_.error(kind::sqlObject, where,
                                    tr(u"Sloupec %1 v tabulce %2, kterou vytváří %3, není (%4)."_s,
                                       u"Column %1 is not in table %2, which %3 makes (%4)."_s)
                                        .arg(c, target.name, target.where, place));
                    return;
                }
        }
        const qsizetype wanted = insert.columns ? insert.columns->size() : have.size();
        if (p.hasResult && p.columns.size() != wanted)
            findings_.error(kind::sqlStatement, where,
                            tr(u"Počet hodnot (%1) neodpovídá počtu sloupců (%2) tabulky %3, "
                               u"kterou vytváří %4; běh zde skončí chybou 1136 (%5)."_s,
                               u"The number of values (%1) does not match the number of columns "
                               u"(%2) of table %3, which %4 makes; the run fails here with error "
                               u"1136 (%5)."_s)
                                .arg(QString::number(p.columns.size()), QString::number(wanted),
                                     target.name, target.where, place));
    }

    void classify(const db::PreparedStatement& p, const QString& where, const QString& place,
                  const QList<Token>& ts, const Made* uncertain) {
        const QString server = p.errorText;
        switch (p.errorNumber) {
        case 1146: { // unknown table
            const QString table = quotedPart(server);
            if (const Made* m = findMade(table)) {
                findings_.notChecked(
                    kind::sqlObject, where,
                    tr(u"Pracuje s tabulkou %1, kterou vytváří %2; bez spuštění ji nelze ověřit "
                       u"(%3)."_s,
                       u"Uses table %1, which %2 makes; it cannot be checked without running "
                       u"(%3)."_s)
                        .arg(m->name, m->where, place));
                return;
            }
            if (blind_) {
                blindNote(where, place, server);
                return;
            }
            QString text = tr(u"Tabulka %1 neexistuje (%2)."_s, u"Table %1 does not exist (%2)."_s)
                               .arg(shortName(table), place);
            const QString variant = schema_ ? schema_->caseVariant(table) : QString();
            if (!variant.isEmpty())
                text += u' ' +
                        tr(u"Existuje tabulka %1, která se liší jen velikostí písmen: server "
                           u"porovnává názvy tabulek přesně (lower_case_table_names = 0), "
                           u"skripty z Windows je psaly libovolně."_s,
                           u"Table %1 exists, differing only in letter case: the server compares "
                           u"table names exactly (lower_case_table_names = 0), while scripts "
                           u"written on Windows spell them in any case."_s)
                            .arg(variant);
            findings_.error(kind::sqlObject, where, text);
            return;
        }
        case 1054: // unknown column
        case 1109: // unknown table in a field list ("t.x" with no t), or a handler not open
        {
            if (firstWord(ts.isEmpty() ? QString() : ts[0].text) == u"handler"_s) {
                // HANDLER ... READ reads through a handler of the session, which only a run
                // opens.
                findings_.notChecked(
                    kind::sqlStatement, where,
                    tr(u"Čte přes HANDLER, který otevře až běh; bez spuštění nelze ověřit (%1)."_s,
                       u"Reads through a HANDLER that only a run opens; it cannot be checked "
                       u"without running (%1)."_s)
                        .arg(place));
                return;
            }
            if (const Made* m = uncertain) {
                findings_.notChecked(
                    kind::sqlObject, where,
                    tr(u"Čte tabulku %1, kterou vytváří %2; její sloupce ukáže až spuštění (%3: "
                       u"%4)."_s,
                       u"Reads table %1, which %2 makes; its columns are known only when it "
                       u"runs (%3: %4)."_s)
                        .arg(m->name, m->where, place, server));
                return;
            }
            if (const QString altered = alteredTable(ts); !altered.isEmpty()) {
                findings_.notChecked(
                    kind::sqlObject, where,
                    tr(u"Čte tabulku %1, jejíž sloupce skript mění; bez spuštění ji nelze ověřit "
                       u"(%2: %3)."_s,
                       u"Reads table %1, whose columns the script changes; it cannot be "
                       u"checked without running (%2: %3)."_s)
                        .arg(altered, place, server));
                return;
            }
            if (blind_) {
                blindNote(where, place, server);
                return;
            }
            findings_.error(kind::sqlObject, where,
                            (p.errorNumber == 1054 ? tr(u"Sloupec %1 neexistuje (%2): %3"_s,
                                                        u"Column %1 does not exist (%2): %3"_s)
                                                   : tr(u"Neznámá tabulka %1 (%2): %3"_s,
                                                        u"Unknown table %1 (%2): %3"_s))
                                .arg(quotedPart(server), place, server));
            return;
        }
        case 1049: // unknown database
        case 1305: // unknown function or procedure
            if (blind_) {
                blindNote(where, place, server);
                return;
            }
            findings_.error(
                kind::sqlObject, where,
                tr(u"Server nezná %1 (%2): %3"_s, u"The server does not know %1 (%2): %3"_s)
                    .arg(quotedPart(server), place, server));
            return;
        case 1295: // not in the prepared statement protocol
            findings_.notChecked(
                kind::sqlStatement, where,
                tr(u"Server tento příkaz nedokáže připravit bez spuštění, proto nebyl "
                   u"zkontrolován (a nebyl ani spuštěn): %1."_s,
                   u"The server cannot prepare this statement without running it, so it was "
                   u"not checked (nor run): %1."_s)
                    .arg(place));
            return;
        case 1044: // access denied to the database
        case 1142: // command denied
        case 1143: // column command denied
        case 1227: // needs a privilege
        case 1370: // routine command denied
            findings_.notChecked(
                kind::sqlStatement, where,
                tr(u"Uživatel kontroly k příkazu nemá práva, příkaz nebyl zkontrolován (%1): %2"_s,
                   u"The check's user lacks the rights for the statement, so it was not checked "
                   u"(%1): %2"_s)
                    .arg(place, server));
            return;
        default:
            break;
        }
        // Syntax (1064, 1149), an empty statement (1065) and the other refusals of the parser
        // (ambiguous or duplicate names, wrong use of aggregates, unions of different widths,
        // a derived table without a name ...): the run fails at this statement.
        findings_.error(kind::sqlStatement, where,
                        tr(u"Server příkaz odmítá (%1): %2 [%3]"_s,
                           u"The server refuses the statement (%1): %2 [%3]"_s)
                            .arg(place, server, QString::number(p.errorNumber)));
    }

    void blindNote(const QString& where, const QString& place, const QString& server) {
        findings_.notChecked(kind::sqlObject, where,
                             tr(u"Nelze ověřit bez spuštění, protože %1 %2 (%3: %4)."_s,
                                u"Cannot be checked without running, as %1 %2 (%3: %4)."_s)
                                 .arg(blind_->where,
                                      context_.english ? blind_->english : blind_->czech, place,
                                      server));
    }

    QString shortName(const QString& table) const {
        const qsizetype dot = table.indexOf(u'.');
        if (dot >= 0 && table.left(dot) == database_)
            return table.mid(dot + 1);
        return table;
    }

    // Takes in the tables the statement makes, drops, renames or alters, and reports the
    // statements that a run would find failing for that reason. p: the prepared statement
    // (nullptr for a script that is not checked).
    // selectColumns: the columns of the query that fills a new table, when they are certain.
    void learnFrom(const QString& where, const QString& sql, const db::PreparedStatement* p,
                   std::optional<CreateStatement> create = std::nullopt,
                   const std::optional<QStringList>& selectColumns = std::nullopt) {
        if (!create)
            create = createStatement(sql);
        const bool checked = p && p->ok();
        if (create) {
            // Whether a table of the name is there for this statement: a temporary one for a
            // temporary table (it hides a real one), any for a real one.
            const Made* earlier = findMade(create->name);
            std::optional<bool> there;
            if (create->temporary)
                there = earlier && earlier->temporary;
            else if (earlier && !earlier->temporary)
                there = true;
            else if (schema_ && !blind_)
                there = !dropped_.contains(key(create->name)) &&
                        schema_->hasTable(unquotedName(create->name));
            if (checked && !create->orReplace && !create->ifNotExists && !create->view &&
                there == true)
                findings_.error(
                    kind::sqlObject, where,
                    tr(u"Tabulka %1 už existuje a příkaz ji vytváří bez IF NOT EXISTS; běh "
                       u"zde skončí chybou 1050 (%2)."_s,
                       u"Table %1 exists already and the statement makes it without IF NOT "
                       u"EXISTS; the run fails here with error 1050 (%2)."_s)
                        .arg(create->name, firstLine(sql)));
            // IF NOT EXISTS of a table that is there changes nothing.
            if (create->ifNotExists && there == true)
                return;
            std::optional<QStringList> columns;
            if (!create->definitions.isEmpty()) {
                columns = definedColumns(create->definitions);
                if (columns->isEmpty())
                    columns.reset();
            }
            if (!create->select.isEmpty()) {
                // The defined columns first, then those of the query that are not among them.
                if (!selectColumns)
                    columns.reset();
                else if (!columns)
                    columns = selectColumns;
                else
                    for (const QString& c : *selectColumns)
                        if (!columns->contains(c, Qt::CaseInsensitive))
                            *columns << c;
            } else if (!create->like.isEmpty()) {
                if (const Made* m = findMade(create->like))
                    columns = m->columns;
                else if (schema_ && schema_->hasTable(create->like))
                    columns = schema_->columns(create->like);
            }
            if (create->ifNotExists && !there)
                columns.reset(); // made or kept: not known which
            dropMade(create->name);
            made_.append(
                {key(create->name), create->name, where, create->temporary, std::move(columns)});
            return;
        }
        static const QRegularExpression drop(
            uR"(^drop\s+(temporary\s+)?(?:table|tables|view)\s+(if\s+exists\s+)?)"_s,
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression rename(uR"(^rename\s+tables?\s+(.*)$)"_s,
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression renamePair(u"\\s*"_s + nameRx + uR"(\s+to\s+)"_s + nameRx +
                                                       uR"(\s*(?:,|$))"_s,
                                                   QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression alter(uR"(^alter\s+(?:online\s+|ignore\s+)*table\s+)"_s +
                                                  nameRx + uR"(\s+(.*)$)"_s,
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression alterRename(uR"(^rename\s+(?:to\s+|as\s+)?)"_s + nameRx +
                                                        uR"(\s*$)"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression use(uR"(^use\s+)"_s + nameRx + uR"(\s*$)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
        const QString first = firstWord(sql);
        if (const auto d = drop.match(sql); d.hasMatch()) {
            const bool ifExists = !d.captured(2).isEmpty();
            for (const QString& name : namesAfter(sql, drop)) {
                if (checked && !ifExists && exists(name) == false)
                    findings_.error(kind::sqlObject, where,
                                    tr(u"Tabulka %1 neexistuje a příkaz ji ruší bez IF EXISTS; "
                                       u"běh zde skončí chybou 1051 (%2)."_s,
                                       u"Table %1 does not exist and the statement drops it "
                                       u"without IF EXISTS; the run fails here with error 1051 "
                                       u"(%2)."_s)
                                        .arg(name, firstLine(sql)));
                if (!findMade(name))
                    dropped_.insert(key(name));
                dropMade(name);
            }
        } else if (const auto r = rename.match(sql); r.hasMatch()) {
            for (auto it = renamePair.globalMatch(r.captured(1)); it.hasNext();) {
                const auto pair = it.next();
                renamed(pair.captured(1), pair.captured(2), where);
            }
        } else if (const auto a = alter.match(sql); a.hasMatch()) {
            if (const auto to = alterRename.match(a.captured(2).trimmed()); to.hasMatch())
                renamed(a.captured(1), to.captured(1), where);
            else {
                const QString k = key(a.captured(1));
                if (Made* m = const_cast<Made*>(findMade(a.captured(1)))) {
                    if (m->columns)
                        m->columns = alteredColumns(*m->columns, a.captured(2));
                } else if (!altered_.contains(k)) {
                    altered_ << k;
                }
            }
        } else if (const auto u = use.match(sql); u.hasMatch()) {
            if (unquotedName(u.captured(1)) != database_ && !blind_)
                blind_ = Blind{where, u"přepíná databázi na "_s + unquotedName(u.captured(1)),
                               u"switches to the database "_s + unquotedName(u.captured(1))};
        } else if (first == u"call"_s) {
            if (!blind_)
                blind_ = Blind{where, u"volá proceduru, která může tabulky měnit"_s,
                               u"calls a procedure that may change tables"_s};
        } else if (first == u"execute"_s) {
            if (!blind_)
                blind_ = Blind{where, u"spouští příkaz sestavený až za běhu"_s,
                               u"runs a statement put together only when it runs"_s};
        }
    }

    void renamed(const QString& from, const QString& to, const QString& where) {
        std::optional<QStringList> columns;
        if (const Made* m = findMade(from))
            columns = m->columns;
        else if (schema_ && schema_->hasTable(unquotedName(from)))
            columns = schema_->columns(unquotedName(from));
        if (!findMade(from))
            dropped_.insert(key(from));
        dropMade(from);
        dropMade(to);
        made_.append({key(to), unquotedName(to), where, false, std::move(columns)});
    }

    db::Connection& connection_;
    const Schema* schema_;
    CheckContext& context_;
    Findings& findings_;
    QList<Made> made_;      // in the order they were made
    QSet<QString> dropped_; // existing tables the run drops
    QStringList altered_;   // existing tables whose columns the run changes
    std::optional<Blind> blind_;
    QString database_; // the current database of the connection
};

// ---- The remote table copy ------------------------------------------------------------------

void checkRemoteCopy(const Definition& definition, CheckContext& context, Findings& findings,
                     ScriptRun& main) {
    const auto tr = [&](const QString& czech, const QString& english) {
        return context.tr(czech, english);
    };
    const QString where = u"connect_sql"_s;
    const QString table = definition.text(u"connect_table"_s).trimmed();
    if (table.isEmpty())
        findings.error(kind::remoteCopy, u"connect_table"_s,
                       tr(u"connect_table nenese název kopírované tabulky."_s,
                          u"connect_table does not name the table to copy."_s));
    const QString structure = common::dataFile(u"sql\\struktura.sql"_s);
    if (!QFileInfo(structure).isFile())
        findings.error(kind::remoteCopy, where,
                       tr(u"Soubor programu sql\\struktura.sql, který kopie spouští, chybí: %1"_s,
                          u"The program's file sql\\struktura.sql that the copy runs is missing: "
                          u"%1"_s)
                           .arg(structure));
    // The run drops and makes the table before the scripts; its columns come from the second
    // server when it can say them.
    if (!table.isEmpty())
        main.made(table, where, std::nullopt);

    const QStringList lines = definition.lines(u"connect_sql"_s);
    static const char* const lineNames[] = {"host", "port", "database", "user", "password"};
    if (lines.size() < 5) {
        findings.error(kind::remoteCopy, where,
                       tr(u"connect_sql má %1 řádků, kopie potřebuje pět (host, port, databáze, "
                          u"uživatel, heslo); chybí řádek %2 (%3), kde běh skončí."_s,
                          u"connect_sql has %1 lines; the copy needs five (host, port, database, "
                          u"user, password); line %2 (%3) is missing, where the run fails."_s)
                           .arg(QString::number(lines.size()), QString::number(lines.size()),
                                QLatin1StringView(lineNames[lines.size()])));
        return;
    }
    db::ConnectionSettings settings;
    settings.host = lines[0];
    bool portOk = false;
    settings.port = lines[1].trimmed().toUInt(&portOk);
    settings.database = lines[2];
    settings.user = lines[3];
    settings.password = lines[4];
    settings.compressed = context.connection.settings().compressed;
    settings.connectTimeout = 5;
    settings.readTimeout = answerSeconds;
    if (!portOk) {
        findings.error(kind::remoteCopy, where,
                       tr(u"Port druhého serveru (řádek 1 connect_sql) není číslo: %1"_s,
                          u"The second server's port (line 1 of connect_sql) is not a number: %1"_s)
                           .arg(lines[1]));
        return;
    }
    const QString server =
        settings.host + u':' + QString::number(settings.port) + u'/' + settings.database;
    // The server's reason never holds the password; a reason that echoed it is masked anyway.
    const auto reason = [&](const db::Error& error) {
        QString text = error.text();
        if (!settings.password.isEmpty())
            text.replace(settings.password, u"***"_s);
        return text;
    };
    db::Connection second(settings, context.connection.trace());
    try {
        // Its own session: no session statements of the host, a bound on the time.
        second.connect();
        db::boundStatementTime(second, statementSeconds);
    } catch (const db::Error& error) {
        findings.error(kind::remoteCopy, where,
                       tr(u"Druhý server %1 není dostupný: %2"_s,
                          u"The second server %1 cannot be reached: %2"_s)
                           .arg(server, reason(error)));
        return;
    }
    try {
        ScriptRun run(second, nullptr, context, findings);
        run.script(u"connect_query"_s, heldText(definition, u"connect_query"_s));
        if (!table.isEmpty()) {
            const db::PreparedStatement p = db::prepareOnly(second, u"select * from "_s + table);
            if (p.ok())
                main.made(table, where, p.columns);
            else if (!(p.errorNumber == 1146 && run.makes(table)))
                findings.error(kind::remoteCopy, u"connect_table"_s,
                               tr(u"Tabulku %1 druhého serveru %2 nelze číst: %3"_s,
                                  u"Table %1 of the second server %2 cannot be read: %3"_s)
                                   .arg(table, server, p.errorText));
        }
    } catch (const db::Error& error) {
        findings.error(kind::remoteCopy, where,
                       tr(u"Spojení s druhým serverem %1 se přerušilo: %2"_s,
                          u"The connection to the second server %1 was lost: %2"_s)
                           .arg(server, reason(error)));
    }
    second.disconnect();
}

// What a reading query of the parameters (an option list, a lookup) gives, or otherwise when
// it fails (not for a lost connection). It is the one kind of the author's statement that the
// check runs, and only as db::runReadOnly runs it: a query the server prepares as one that
// returns rows, in a read-only transaction; one refused gives otherwise as well.
template <typename Query, typename Result>
Result tolerant(db::Connection& connection, const QString& sql, const Query& query,
                Result otherwise) {
    try {
        Result result = otherwise;
        if (db::runReadOnly(connection, sql, [&] { result = query(sql); }))
            return result;
        return otherwise;
    } catch (const db::Error& error) {
        if (error.connectionFailed())
            throw;
        return otherwise;
    }
}

} // namespace

QueryColumns checkScripts(const Definition& definition, CheckContext& context, Findings& findings) {
    ScriptRun run(context.connection, &context.schema, context, findings);
    QueryColumns result;
    // Whatever way the scripts end, the other checks learn the tables they made.
    struct Export {
        const ScriptRun& run;
        QHash<QString, QStringList>& into;
        ~Export() { run.exportColumns(into); }
    } exported{run, context.madeColumns};

    // The remote copy comes first: right after the definition is loaded.
    if (!definition.text(u"connect_sql"_s).isEmpty())
        checkRemoteCopy(definition, context, findings, run);

    // "Data preparation": the opening script when it holds more than 20 characters.
    const QString opening = heldText(definition, u"uvod"_s);
    if (opening.size() > prehledy::openingScriptMinimum)
        run.script(u"uvod"_s, opening);

    // "Data collation": the preparation script filled from the initial values.
    const QString preparation = heldText(definition, u"pripr"_s);
    std::optional<QString> filled;
    try {
        const params::ParameterSupport support = parameterSupport(definition, context.today);
        // T lists and lookups are reading queries; one that fails (its table missing, which
        // the parameter check reports) gives an empty list or value, as far as the scripts go.
        const params::ListQuery list = params::connectionListQuery(context.connection);
        const params::Lookup lookup = params::connectionLookup(context.connection);
        const params::ParameterEntries entries(support, context.english, [&](const QString& sql) {
            return tolerant(context.connection, sql, list, QStringList());
        });
        const params::HostPlaceholders host{context.host.pc_placeholder,
                                            context.host.dealer_placeholder,
                                            context.host.centre_placeholder};
        filled = params::buildConditions(
                     entries, preparation, host, params::connectionQuote(context.connection),
                     [&](const QString& sql) {
                         return tolerant(context.connection, sql, lookup, std::optional<QString>());
                     })
                     .script;
    } catch (const db::Error& error) {
        if (error.connectionFailed())
            throw;
    } catch (const common::Error&) {
        // A generated list or an initial value that does not build (ParameterError): the
        // parameter check names it.
    }
    if (filled) {
        run.script(u"pripr"_s, *filled);
    } else {
        if (!db::ScriptProcessor::split(preparation).isEmpty())
            findings.notChecked(
                kind::sqlStatement, u"pripr"_s,
                context.tr(u"Parametry nelze z počátečních hodnot sestavit (viz "
                           u"kontrola parametrů), pripr proto nebyl zkontrolován."_s,
                           u"The parameters cannot be built from the initial "
                           u"values (see the parameter check), so pripr was not "
                           u"checked."_s));
        run.learn(u"pripr"_s, preparation);
    }

    result.main = run.query(u"dotaz"_s, heldText(definition, u"dotaz"_s));

    // The graph of a graph report: its script after the main report, then its query. A run
    // takes every value but "N" for a graph report.
    if (definition.has(u"graf"_s) && definition.text(u"graf"_s) != u"N"_s) {
        run.script(u"pripr_graf"_s, heldText(definition, u"pripr_graf"_s));
        result.graph = run.query(u"dotaz_graf"_s, heldText(definition, u"dotaz_graf"_s));
    }
    // The XLS query (empty: the main query's rows), then the XML stage's script; neither stage
    // runs when the main query has a column "PDF" (the per-record PDF outputs instead).
    if (result.main && result.main->contains(u"PDF"_s, Qt::CaseInsensitive))
        return result;
    if (definition.text(u"generovat_xls"_s) == u"A"_s) {
        const QString xls = heldText(definition, u"dotaz_xls"_s);
        if (!xls.trimmed().isEmpty())
            run.query(u"dotaz_xls"_s, xls);
    }
    if (definition.text(u"xml_generace"_s) == u"A"_s)
        run.script(u"xml_sql"_s, heldText(definition, u"xml_sql"_s));
    return result;
}

} // namespace check
