#include "db/query.h"

#include "common/codec.h"

#include <mysql.h>

#include <charconv>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace db {
namespace {

constexpr unsigned int binaryCharset = 63;

// TEXT and BLOB columns arrive with the same type codes, as do CHAR and BINARY, so for strings the
// character set number decides: 63 means bytes, any other number text that will be decoded from
// cp1250.
FieldKind kindOf(const MYSQL_FIELD& f) {
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return FieldKind::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldKind::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldKind::Decimal;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldKind::Date;
    case MYSQL_TYPE_TIME:
        return FieldKind::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldKind::DateTime;
    case MYSQL_TYPE_BIT:
        return FieldKind::Bit;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return f.charsetnr == binaryCharset ? FieldKind::Binary : FieldKind::Text;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_JSON:
        return f.charsetnr == binaryCharset ? FieldKind::Binary : FieldKind::LongText;
    default:
        return FieldKind::Other;
    }
}

// The type a NULL cell gets in value(): a null QVariant still carries its column's type, so a
// caller can tell a null date from a null number. Keep it in step with the types value() returns
// for each kind.
QMetaType metaTypeOf(const Field& f) {
    switch (f.kind) {
    case FieldKind::Integer:
        return f.isUnsigned ? QMetaType::fromType<qulonglong>() : QMetaType::fromType<qlonglong>();
    case FieldKind::Float:
    case FieldKind::Decimal:
        return QMetaType::fromType<double>();
    case FieldKind::Date:
        return QMetaType::fromType<QDate>();
    case FieldKind::Time:
        return QMetaType::fromType<QTime>();
    case FieldKind::DateTime:
        return QMetaType::fromType<QDateTime>();
    case FieldKind::Text:
    case FieldKind::LongText:
        return QMetaType::fromType<QString>();
    case FieldKind::Bit:
        return QMetaType::fromType<qulonglong>();
    case FieldKind::Binary:
    case FieldKind::Other:
        break;
    }
    return QMetaType::fromType<QByteArray>();
}

// Reads digits [p, p + n) as a number; -1 when one is not a digit.
int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Looks at the first ten characters only, so it serves DATE and the front of a DATETIME alike. A
// part that is not a number comes back from digits() as -1 and is caught by the same test as a
// zero part. A day the calendar lacks, such as 2023-02-30, passes here but gives an invalid QDate,
// so callers test isValid().
QDate parseDate(const char* p, unsigned long len) {
    if (len < 10 || p[4] != '-' || p[7] != '-')
        return QDate();
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y <= 0 || m <= 0 || d <= 0)
        return QDate(); // zero dates and parts of zero are no date
    return QDate(y, m, d);
}

// The fixed places of the colons sort out the odd forms: in "-01:00:00" and "100:00:00" the third
// character is a digit, not a colon. "25:00:00" gets past that test, but QTime then finds the hour
// invalid.
QTime parseTime(const char* p, unsigned long len) {
    // hh:mm:ss[.ffffff]; negative times and times of more than a day are no time of day.
    if (len < 8 || p[2] != ':' || p[5] != ':')
        return QTime();
    const int h = digits(p, 2), m = digits(p + 3, 2), s = digits(p + 6, 2);
    if (h < 0 || m < 0 || s < 0)
        return QTime();
    int ms = 0;
    if (len > 9 && p[8] == '.') {
        // At most three decimals count and the rest are cut off, not rounded. Fewer are scaled up
        // to milliseconds: ".5" gives 5 * 100 = 500, ".25" gives 25 * 10 = 250, ".123456" gives
        // 123.
        const int frac = digits(p + 9, std::min<int>(3, static_cast<int>(len) - 9));
        if (frac > 0)
            ms = frac * (len - 9 == 1 ? 100 : len - 9 == 2 ? 10 : 1);
    }
    return QTime(h, m, s, ms);
}

// Decoded texts of one column, by their bytes in the stored result: report data repeat their
// texts (names, notes, codes), and a repeated text is then shared instead of decoded again.
struct TextCache {
    // The limits keep the cache from costing more than it saves: longer texts are decoded each
    // time, and a column that shows a 4097th different text gives its cache up for the rest of the
    // result.
    static constexpr size_t maxEntries = 4096;
    static constexpr unsigned long maxLength = 255;
    // Views into the stored result; a forward read reuses its row buffer, so its keys are
    // copies kept in `owned`.
    std::unordered_map<std::string_view, QString> texts;
    // A deque, because appending to it leaves the existing strings where they are. The keys in
    // `texts` point into them, and short strings hold their characters inside the object, so
    // moving one would leave its key dangling.
    std::deque<std::string> owned;
    bool enabled = true; // off once the column shows too many different texts
};

// Reads and drops the results after the first (the status result of a procedure call); the
// first result must be read to its end. Returns the client library's error, 0 for none.
unsigned int dropFurtherResults(MYSQL* m) {
    // mysql_next_result gives 0 for another result, -1 for no more and a positive number for an
    // error. Until it has given -1 the connection refuses the next statement as out of sync.
    for (int more; (more = mysql_next_result(m)) >= 0;) {
        if (more > 0)
            return mysql_errno(m);
        if (MYSQL_RES* extra = mysql_store_result(m))
            mysql_free_result(extra);
    }
    return 0;
}

// A number as the server writes it ("-1234.56", "17", "1e300"). Up to 15 digits the value is
// the digits as a whole number divided by a power of ten, both exact in a double, so the
// division rounds exactly as a full conversion does; longer or other forms take the full one.
double parseNumber(const char* p, unsigned long len) {
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* const end = p + len;
    const char* s = p;
    const bool negative = s < end && *s == '-';
    if (negative)
        ++s;
    // For "-1234.56" the loop ends with digits = 123456, count = 6 and fraction = 2, so the result
    // is -(123456 / 100). A fraction of -1 means that no point has been seen; a second point ends
    // the loop.
    std::uint64_t digits = 0;
    int count = 0, fraction = -1;
    for (; s < end; ++s) {
        if (*s >= '0' && *s <= '9') {
            digits = digits * 10 + static_cast<unsigned>(*s - '0');
            ++count;
            if (fraction >= 0)
                ++fraction;
        } else if (*s == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    // In "1e300" the loop stops at the e, so s is not at the end and the full conversion runs. A
    // very long number may wrap around in digits, but its count is then above 15 and the sum is
    // not used.
    if (s == end && count > 0 && count <= 15) {
        const double v = static_cast<double>(digits) / powers[fraction > 0 ? fraction : 0];
        return negative ? -v : v;
    }
    double d = 0;
    std::from_chars(p, end, d);
    return d;
}

} // namespace

struct Query::Result {
    MYSQL_RES* res = nullptr;
    // Forward reading: the connection the rows come from, and whether the last row has been
    // passed (the connection is free again).
    bool forward = false;
    bool finished = false;
    MYSQL* mysql = nullptr;
    // The opening of the connection the rows come from: once the connection has been
    // closed or opened again, mysql is gone and must not be touched.
    const Connection* connection = nullptr;
    quint64 generation = 0;
    bool handleGone() const { return forward && connection->generation() != generation; }
    QList<Field> fields;
    qint64 rowCount = 0;
    // Where each row lies in the stored result, filled as the rows are first reached, so that
    // a walk from the first row to the last reads the result only once.
    std::vector<MYSQL_ROW_OFFSET> rows;
    qint64 position = -1; // -1 before the first row, rowCount after the last
    // The row the client library has fetched for position (lazily, when a value is read).
    qint64 loaded = -1;
    MYSQL_ROW row = nullptr;
    unsigned long* lengths = nullptr;
    // Values changed in memory, by row * fieldCount + field.
    std::unordered_map<qint64, QVariant> changed;
    std::vector<TextCache> caches; // one per field

    // Decodes a cell through its column's cache. A hit returns a QString that shares its data with
    // the cached one. An empty cell gives an empty but not null string, which keeps it apart from
    // NULL.
    QString text(int index, const char* p, unsigned long length) {
        if (length == 0)
            return u""_s;
        TextCache& cache = caches[static_cast<size_t>(index)];
        if (!cache.enabled || length > TextCache::maxLength)
            return common::fromCp1250(p, static_cast<qsizetype>(length));
        const std::string_view key(p, length);
        if (auto it = cache.texts.find(key); it != cache.texts.end())
            return it->second;
        QString decoded = common::fromCp1250(p, static_cast<qsizetype>(length));
        if (cache.texts.size() < TextCache::maxEntries) {
            // In a forward read p points into a buffer that the next fetch overwrites, so the key
            // must view the copy. In a stored result the bytes stay in place until the result is
            // freed.
            if (forward)
                cache.texts.emplace(cache.owned.emplace_back(key), decoded);
            else
                cache.texts.emplace(key, decoded);
        } else {
            cache.enabled = false;
            cache.texts.clear();
            cache.owned.clear();
        }
        return decoded;
    }

    ~Result() {
        const bool gone = handleGone();
        if (res) {
            if (gone)
                res->handle = nullptr; // nothing more can be read from a closed connection
            mysql_free_result(res);    // a forward read's rows not reached are read and dropped
        }
        if (forward && !finished && mysql && !gone)
            dropFurtherResults(mysql);
    }

    qint64 count() const { return rowCount; }

    // Makes row and lengths belong to position, which must be a real row; checkCell() sees to that
    // before each call. In a forward read fetchForward() has already set both.
    void load() {
        if (loaded == position || forward)
            return;
        const auto known = static_cast<qint64>(rows.size());
        // Example: rows 0 to 2 are known and row 0 was loaded last, then position becomes 5. The
        // cursor is set to row 2 and one fetch steps over it to row 3; the loop notes and passes
        // rows 3 and 4; row 5 is noted and then fetched below. The offset must be taken before the
        // fetch, because the fetch moves the cursor on.
        if (position < known) {
            mysql_row_seek(res, rows[static_cast<size_t>(position)]);
        } else {
            // A row not reached yet: put the library's cursor on the first unknown row (it
            // is there already when the last known row was the last one fetched), then walk.
            if (known > 0 && loaded != known - 1) {
                mysql_row_seek(res, rows.back());
                mysql_fetch_row(res);
            }
            while (static_cast<qint64>(rows.size()) < position) {
                rows.push_back(mysql_row_tell(res));
                mysql_fetch_row(res);
            }
            rows.push_back(mysql_row_tell(res));
        }
        row = mysql_fetch_row(res);
        lengths = mysql_fetch_lengths(res);
        loaded = position;
    }

    const QVariant* changedValue(int index) const {
        if (changed.empty())
            return nullptr;
        // Row 2, field 3 of a result with five fields has the key 2 * 5 + 3 = 13. setValue() must
        // build its key the same way.
        auto it = changed.find(position * fields.size() + index);
        return it == changed.end() ? nullptr : &it->second;
    }
};

Query::Query(Connection& connection, const QString& sql) : connection_(&connection), sql_(sql) {}

// Defined here because Result must be a complete type where it is destroyed.
Query::~Query() = default;

void Query::open() {
    start(false);
}

void Query::openForward() {
    start(true);
}

void Query::start(bool forward) {
    close();
    MYSQL* m = connection_->handle();
    connection_->traceEvent(StatementTrace::Kind::Query, sql_);
    const QByteArray bytes = common::toCp1250(sql_);
    if (mysql_real_query(m, bytes.constData(), static_cast<unsigned long>(bytes.size())) != 0)
        connection_->throwError(sql_);
    auto result = std::make_unique<Result>();
    result->res = forward ? mysql_use_result(m) : mysql_store_result(m);
    if (!result->res && mysql_field_count(m) != 0)
        connection_->throwError(sql_);
    // A procedure call ends with a status result; read and drop anything after the first
    // (after its last row, when it is read forward).
    if (!forward || !result->res)
        if (dropFurtherResults(m) != 0)
            connection_->throwError(sql_);
    if (MYSQL_RES* res = result->res) {
        const unsigned int n = mysql_num_fields(res);
        const MYSQL_FIELD* fs = mysql_fetch_fields(res);
        result->fields.reserve(n);
        for (unsigned int i = 0; i < n; ++i) {
            const MYSQL_FIELD& f = fs[i];
            Field field;
            field.name = common::fromCp1250(f.name, f.name_length);
            field.table = common::fromCp1250(f.table, f.table_length);
            field.orgTable = common::fromCp1250(f.org_table, f.org_table_length);
            field.orgName = common::fromCp1250(f.org_name, f.org_name_length);
            field.kind = kindOf(f);
            field.mysqlType = f.type;
            field.charset = f.charsetnr;
            field.length = f.length;
            field.decimals = f.decimals;
            field.notNull = f.flags & NOT_NULL_FLAG;
            field.primaryKey = f.flags & PRI_KEY_FLAG;
            field.isUnsigned = f.flags & UNSIGNED_FLAG;
            result->fields.append(field);
        }
        result->caches.resize(n);
        if (forward) {
            result->forward = true;
            result->mysql = m;
            result->connection = connection_;
            result->generation = connection_->generation();
            result_ = std::move(result);
            result_->position = 0;
            fetchForward();
            if (result_->rowCount == 0)
                result_->position = -1;
            return;
        }
        result->rowCount = static_cast<qint64>(mysql_num_rows(res));
        result->rows.reserve(static_cast<size_t>(result->rowCount));
        result->position = result->rowCount ? 0 : -1;
    }
    result_ = std::move(result);
}

void Query::fetchForward() {
    Result& r = *result_;
    if (r.handleGone())
        throw Error(2013, u"Lost connection to server during query"_s, sql_);
    r.row = mysql_fetch_row(r.res);
    if (r.row) {
        r.lengths = mysql_fetch_lengths(r.res);
        r.loaded = r.position;
        r.rowCount = r.position + 1;
        return;
    }
    r.row = nullptr;
    r.lengths = nullptr;
    if (mysql_errno(r.mysql) != 0)
        connection_->throwError(sql_);
    r.finished = true;
    if (dropFurtherResults(r.mysql) != 0)
        connection_->throwError(sql_);
}

void Query::refuseInForward(const char* move) const {
    if (result_ && result_->forward)
        throw Error(0, u"%1 is not possible in a query read forward"_s.arg(QLatin1StringView(move)),
                    sql_);
}

void Query::reopen() {
    // The reading mode is taken from the result still open, before start() closes it. After
    // close() nothing is remembered and the result is stored.
    start(result_ && result_->forward);
}

void Query::close() {
    result_.reset();
}

bool Query::isOpen() const {
    return result_ != nullptr;
}

int Query::fieldCount() const {
    return result_ ? static_cast<int>(result_->fields.size()) : 0;
}

const Field& Query::field(int index) const {
    checkIndex(index);
    return result_->fields[index];
}

// The list belongs to the open result, so the reference ends with close() or a new start. Without
// a result it refers to a lasting empty list.
const QList<Field>& Query::fields() const {
    static const QList<Field> none;
    return result_ ? result_->fields : none;
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const Field& f : fields())
        names.append(f.name);
    return names;
}

// When a join returns two columns of the same name, the first one wins; the other can be reached
// by index only.
int Query::fieldIndex(const QString& name) const {
    const QList<Field>& fs = fields();
    for (int i = 0; i < fs.size(); ++i)
        if (fs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::requireField(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(0, u"Field '%1' not found"_s.arg(name), sql_);
    return index;
}

// In a forward read this is the number of rows reached so far, not the total, which is known only
// at the end.
qint64 Query::rowCount() const {
    return result_ ? result_->count() : 0;
}

void Query::first() {
    if (result_ && result_->forward && result_->position > 0)
        refuseInForward("Going back to the first row");
    if (result_)
        result_->position = result_->count() ? 0 : -1;
}

// Stops one past the last row, where eof() is true, and further calls change nothing there.
// prior() stops in the same way at -1, before the first row.
void Query::next() {
    if (result_ && result_->position < result_->count()) {
        ++result_->position;
        if (result_->forward)
            fetchForward();
    }
}

void Query::prior() {
    refuseInForward("Going back");
    if (result_ && result_->position >= 0)
        --result_->position;
}

void Query::last() {
    refuseInForward("Going to the last row");
    if (result_)
        result_->position = result_->count() - 1;
}

// An empty or closed query is at both ends at once, so a loop that runs until eof() does not
// start.
bool Query::eof() const {
    return !result_ || result_->count() == 0 || result_->position >= result_->count();
}

bool Query::bof() const {
    return !result_ || result_->count() == 0 || result_->position < 0;
}

qint64 Query::recNo() const {
    return eof() || bof() ? 0 : result_->position + 1;
}

void Query::setRecNo(qint64 n) {
    refuseInForward("Going to a record number");
    if (!result_ || n < 1 || n > result_->count())
        throw Error(0, u"Record number %1 out of range"_s.arg(n), sql_);
    result_->position = n - 1;
}

// A bookmark is the row's position counted from 0, so it says nothing about the row's content:
// after a reopen the same number may lie on another row.
Query::Bookmark Query::bookmark() const {
    return eof() || bof() ? -1 : result_->position;
}

bool Query::isValidBookmark(Bookmark bookmark) const {
    return result_ && bookmark >= 0 && bookmark < result_->count();
}

void Query::gotoBookmark(Bookmark bookmark) {
    refuseInForward("Going to a bookmark");
    if (!isValidBookmark(bookmark))
        throw Error(0, u"Invalid bookmark"_s, sql_);
    result_->position = bookmark;
}

void Query::requireRow() const {
    if (eof() || bof())
        throw Error(0, u"No current record"_s, sql_);
}

void Query::checkIndex(int index) const {
    if (!result_ || index < 0 || index >= result_->fields.size())
        throw Error(0, u"Field index %1 out of range"_s.arg(index), sql_);
}

// Runs for each cell read, so the good case is two comparisons. The casts turn a negative index or
// position into a huge number, which fails the same test as one that is too large. Otherwise the
// two slower checks throw the fitting error.
inline void Query::checkCell(int index) const {
    const Result* r = result_.get();
    if (r && static_cast<quint64>(index) < static_cast<quint64>(r->fields.size()) &&
        static_cast<quint64>(r->position) < static_cast<quint64>(r->rowCount)) [[likely]]
        return;
    checkIndex(index);
    requireRow();
}

bool Query::isNull(int index) const {
    checkCell(index);
    if (const QVariant* v = result_->changedValue(index))
        return v->isNull();
    result_->load();
    return result_->row[index] == nullptr;
}

QString Query::text(int index) const {
    checkCell(index);
    if (const QVariant* v = result_->changedValue(index)) {
        if (v->isNull())
            return QString();
        return v->typeId() == QMetaType::QByteArray ? common::fromCp1250(v->toByteArray())
                                                    : v->toString();
    }
    result_->load();
    const char* p = result_->row[index];
    if (!p)
        return QString();
    // as_const picks the const operator[]; the other one could detach the list and copy it when it
    // is shared.
    const Field& f = std::as_const(result_->fields)[index];
    // A BIT cell arrives as raw bytes, not as digits, so it is turned into a number by value()
    // first.
    if (f.kind == FieldKind::Bit)
        return QString::number(value(index).toULongLong());
    return result_->text(index, p, result_->lengths[index]);
}

QByteArray Query::bytes(int index) const {
    checkCell(index);
    if (const QVariant* v = result_->changedValue(index)) {
        if (v->isNull())
            return QByteArray();
        return v->typeId() == QMetaType::QString ? common::toCp1250(v->toString())
                                                 : v->toByteArray();
    }
    result_->load();
    const char* p = result_->row[index];
    if (!p)
        return QByteArray();
    const auto len = static_cast<qsizetype>(result_->lengths[index]);
    // An empty cell must give an array that is empty but not null, because a null one stands for
    // NULL.
    return len == 0 ? QByteArray("") : QByteArray(p, len);
}

QVariant Query::value(int index) const {
    checkCell(index);
    if (const QVariant* v = result_->changedValue(index))
        return *v;
    result_->load();
    const Field& f = std::as_const(result_->fields)[index];
    const char* p = result_->row[index];
    if (!p)
        return QVariant(metaTypeOf(f));
    const unsigned long len = result_->lengths[index];
    switch (f.kind) {
    case FieldKind::Integer:
        if (f.isUnsigned) {
            qulonglong u = 0;
            std::from_chars(p, p + len, u);
            return QVariant(u);
        } else {
            qlonglong s = 0;
            std::from_chars(p, p + len, s);
            return QVariant(s);
        }
    case FieldKind::Float:
    case FieldKind::Decimal: {
        return QVariant(parseNumber(p, len));
    }
    case FieldKind::Date: {
        const QDate d = parseDate(p, len);
        return d.isValid() ? QVariant(d) : QVariant(metaTypeOf(f));
    }
    case FieldKind::Time: {
        const QTime t = parseTime(p, len);
        return t.isValid() ? QVariant(t) : QVariant(metaTypeOf(f));
    }
    case FieldKind::DateTime: {
        const QDate d = parseDate(p, len);
        // The time starts after the ten characters of the date and one separator: "2024-03-05
        // 14:30:00" has 19 characters and leaves 8 for parseTime(). A value holding just a date
        // becomes midnight. If either part is invalid the whole value is null.
        const QTime t = len > 11 ? parseTime(p + 11, len - 11) : QTime(0, 0);
        return d.isValid() && t.isValid() ? QVariant(QDateTime(d, t)) : QVariant(metaTypeOf(f));
    }
    case FieldKind::Text:
    case FieldKind::LongText:
        return QVariant(result_->text(index, p, len));
    case FieldKind::Bit: {
        qulonglong bits = 0;
        // The most significant byte comes first: the bytes 0x01 0x02 give 1 * 256 + 2 = 258.
        for (unsigned long i = 0; i < len; ++i)
            bits = (bits << 8) | static_cast<unsigned char>(p[i]);
        return QVariant(bits);
    }
    case FieldKind::Binary:
    case FieldKind::Other:
        break;
    }
    return QVariant(len == 0 ? QByteArray("") : QByteArray(p, static_cast<qsizetype>(len)));
}

QVariantList Query::rowValues() const {
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i)
        values.append(value(i));
    return values;
}

// Changes the current row in memory only; no statement is sent. The value is kept as given,
// without conversion to the column's type, and hides the fetched cell from all readers until the
// result is closed or opened anew.
void Query::setValue(int index, const QVariant& value) {
    checkCell(index);
    result_->changed[result_->position * result_->fields.size() + index] = value;
}

} // namespace db
