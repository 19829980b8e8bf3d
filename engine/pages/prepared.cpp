#include "engine/pages/prepared.h"

#include "common/error.h"
#include "engine/pages/memolines.h"

#include <QDir>
#include <QHashFunctions>
#include <QTemporaryFile>

#include <cstring>

using namespace Qt::StringLiterals;

namespace engine {

ItemStyle itemStyleOf(const ReportObject& o, const FontSpec& font, const QColor& fill) {
    ItemStyle s;
    s.font = font;
    s.frame = o.frame;
    s.fill = fill;
    s.hAlign = o.hAlign;
    s.vAlign = o.vAlign;
    s.wordWrap = o.wordWrap;
    s.rotation = o.rotation;
    s.gapX = o.gapX;
    s.gapY = o.gapY;
    s.lineSpacing = o.lineSpacing;
    s.htmlTags = o.allowHtmlTags;
    s.shape = o.shape;
    s.checkStyle = o.checkStyle;
    s.checkColor = o.checkColor;
    s.keepAspectRatio = o.keepAspectRatio;
    s.stretched = o.stretched;
    s.center = o.center;
    return s;
}

PreparedPages::PreparedPages() = default;
PreparedPages::~PreparedPages() = default;

void PreparedPages::clear() {
    m_slots.clear();
    m_styles.clear();
    m_styleIndex.clear();
    m_inMemory = 0;
    m_nextSpill = 0;
    m_cache.reset();
}

size_t qHash(const ItemStyle& s, size_t seed) {
    // The parts that tell the styles of one report apart; equality decides the rest.
    return qHashMulti(seed, s.font.name, s.font.height, s.font.style, s.font.color.rgba(),
                      s.fill.isValid() ? s.fill.rgba() : 0u, s.frame.sides, s.frame.color.rgba(),
                      int(s.hAlign) | int(s.vAlign) << 4 | int(s.shape) << 8, s.rotation);
}

int PreparedPages::style(const ItemStyle& s) {
    // A script may give every row a colour of its own: the table can grow to thousands.
    const size_t key = qHash(s);
    const auto [from, to] = m_styleIndex.equal_range(key);
    for (auto it = from; it != to; ++it)
        if (m_styles[size_t(it->second)] == s)
            return it->second;
    m_styles.push_back(s);
    const int index = int(m_styles.size() - 1);
    m_styleIndex.emplace(key, index);
    return index;
}

void PreparedPages::add(PreparedPage page) {
    Slot slot;
    slot.page = std::make_shared<const PreparedPage>(std::move(page));
    m_slots.push_back(std::move(slot));
    ++m_inMemory;
    if (m_inMemory > m_limit)
        spill();
}

void PreparedPages::replace(int i, PreparedPage page) {
    Slot& slot = m_slots.at(size_t(i));
    if (!slot.page)
        ++m_inMemory;
    slot.page = std::make_shared<const PreparedPage>(std::move(page));
    slot.offset = -1;
    if (m_nextSpill > i)
        m_nextSpill = i;
    if (m_inMemory > m_limit)
        spill();
}

int PreparedPages::pagesInMemory() const {
    return m_inMemory;
}

namespace {

// The cache file's own record of a page: plain bytes, written and read without a stream
// object (this is the engine's hottest file format: every page of a long report passes it).
class Out {
public:
    explicit Out(std::string& b) : m_b(b) {}
    template <typename T> void pod(const T& v) {
        m_b.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(const QString& s) {
        pod(qint32(s.isNull() ? -1 : s.size()));
        m_b.append(reinterpret_cast<const char*>(s.constData()), size_t(s.size()) * sizeof(QChar));
    }
    void bytes(const QByteArray& d) {
        pod(qint32(d.size()));
        m_b.append(d.constData(), size_t(d.size()));
    }
    void colour(const QColor& c) {
        pod(quint8(c.isValid()));
        if (c.isValid())
            pod(c.rgba64());
    }

private:
    std::string& m_b;
};

class In {
public:
    explicit In(const QByteArray& b) : m_p(b.constData()), m_end(b.constData() + b.size()) {}
    template <typename T> T pod() {
        T v{};
        take(&v, sizeof v);
        return v;
    }
    QString text() {
        const qint32 n = pod<qint32>();
        if (n < 0)
            return QString();
        QString s(n, Qt::Uninitialized);
        take(s.data(), size_t(n) * sizeof(QChar));
        return s;
    }
    QByteArray bytes() {
        const qint32 n = pod<qint32>();
        QByteArray d(std::max(0, n), Qt::Uninitialized);
        take(d.data(), size_t(d.size()));
        return d;
    }
    QColor colour() {
        if (!pod<quint8>())
            return QColor();
        return QColor::fromRgba64(pod<QRgba64>());
    }
    bool failed() const { return m_failed; }

private:
    void take(void* to, size_t n) {
        if (size_t(m_end - m_p) < n) {
            m_failed = true;
            m_p = m_end;
            std::memset(to, 0, n);
            return;
        }
        std::memcpy(to, m_p, n);
        m_p += n;
    }
    const char* m_p;
    const char* m_end;
    bool m_failed = false;
};

// The broken lines of a text item go into the cache with it, so that a page read back is not
// measured again.
void writeLines(Out& o, const PageItem& it) {
    const bool has = it.lines && it.lines->text == it.text;
    o.pod(quint8(has));
    if (!has)
        return;
    const MemoLines& l = *it.lines;
    o.pod(l.width);
    o.pod(qint32(l.style));
    o.pod(l.total);
    o.pod(quint8(l.tooWide));
    o.pod(l.needed);
    o.pod(quint32(l.fonts.size()));
    for (const FontSpec& f : l.fonts) {
        o.text(f.name);
        o.pod(qint32(f.height));
        o.pod(qint32(f.style));
        o.colour(f.color);
        o.pod(qint32(f.charset));
    }
    o.pod(quint32(l.runs.size()));
    for (const TextRun& r : l.runs) {
        // A run that is the whole text (one line) is not written twice.
        const bool whole = r.text == it.text;
        o.pod(quint8(whole));
        if (!whole)
            o.text(r.text);
        o.pod(r.font);
        o.pod(r.x);
        o.pod(r.baseline);
    }
}

std::shared_ptr<const MemoLines> readLines(In& in, const QString& text) {
    if (!in.pod<quint8>())
        return nullptr;
    auto l = std::make_shared<MemoLines>();
    l->text = text;
    l->width = in.pod<double>();
    l->style = in.pod<qint32>();
    l->total = in.pod<double>();
    l->tooWide = in.pod<quint8>();
    l->needed = in.pod<double>();
    l->fonts.resize(std::min<quint32>(in.pod<quint32>(), 4096));
    for (FontSpec& f : l->fonts) {
        f.name = in.text();
        f.height = in.pod<qint32>();
        f.style = in.pod<qint32>();
        f.color = in.colour();
        f.charset = in.pod<qint32>();
    }
    const quint32 runs = in.pod<quint32>();
    for (quint32 i = 0; i < runs && !in.failed(); ++i) {
        TextRun r;
        r.text = in.pod<quint8>() ? text : in.text();
        r.font = in.pod<quint16>();
        r.x = in.pod<double>();
        r.baseline = in.pod<double>();
        if (r.font < l->fonts.size())
            l->runs.push_back(std::move(r));
    }
    return l;
}

void writePage(std::string& bytes, const PreparedPage& p) {
    Out o(bytes);
    o.pod(p.width);
    o.pod(p.height);
    o.pod(quint32(p.items.size()));
    for (const auto& it : p.items) {
        o.pod(quint8(it.kind));
        o.pod(quint8(it.checked));
        o.pod(qint32(it.style));
        o.pod(qint32(it.tag));
        o.pod(qint32(it.cursor));
        o.pod(it.x);
        o.pod(it.y);
        o.pod(it.w);
        o.pod(it.h);
        o.text(it.name);
        o.text(it.text);
        o.bytes(it.image);
        o.text(it.customClass);
        o.colour(it.mark);
        if (it.kind == ItemKind::Text)
            writeLines(o, it);
    }
}

bool readPage(const QByteArray& bytes, PreparedPage& p) {
    In in(bytes);
    p.width = in.pod<double>();
    p.height = in.pod<double>();
    const quint32 n = in.pod<quint32>();
    p.items.reserve(std::min<quint32>(n, 1u << 20));
    for (quint32 i = 0; i < n && !in.failed(); ++i) {
        PageItem it;
        it.kind = ItemKind(in.pod<quint8>());
        it.checked = in.pod<quint8>();
        it.style = in.pod<qint32>();
        it.tag = in.pod<qint32>();
        it.cursor = in.pod<qint32>();
        it.x = in.pod<double>();
        it.y = in.pod<double>();
        it.w = in.pod<double>();
        it.h = in.pod<double>();
        it.name = in.text();
        it.text = in.text();
        it.image = in.bytes();
        it.customClass = in.text();
        it.mark = in.colour();
        if (it.kind == ItemKind::Text)
            it.lines = readLines(in, it.text);
        p.items.push_back(std::move(it));
    }
    return !in.failed();
}

} // namespace

// Writes the oldest pages in memory to the cache file until half the limit is left.
void PreparedPages::spill() {
    if (!m_cache) {
        auto* f = new QTemporaryFile(QDir::temp().filePath(u"engine-pages-XXXXXX.cache"_s));
        if (!f->open()) {
            delete f;
            return; // no cache: pages stay in memory
        }
        m_cache.reset(f);
    }
    int target = std::max(1, m_limit / 2);
    while (m_inMemory > target && m_nextSpill < int(m_slots.size())) {
        Slot& slot = m_slots[size_t(m_nextSpill)];
        ++m_nextSpill;
        if (!slot.page)
            continue;
        if (slot.page.use_count() > 1)
            continue; // held by a reader: keep it
        std::string& bytes = m_spillBuffer;
        bytes.clear();
        writePage(bytes, *slot.page);
        qint64 at = m_cache->size();
        if (at + qint64(bytes.size()) > m_spillLimit)
            throw common::Error(u"the prepared pages would take more than %1 MB on disk"_s.arg(
                                    (m_spillLimit + (1 << 20) - 1) >> 20),
                                common::Place::inFile(m_cache->fileName()));
        m_cache->seek(at);
        if (m_cache->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            return;
        slot.offset = at;
        slot.size = qint64(bytes.size());
        slot.page.reset();
        --m_inMemory;
    }
}

std::shared_ptr<const PreparedPage> PreparedPages::page(int i) const {
    const Slot& slot = m_slots.at(size_t(i));
    if (slot.page)
        return slot.page;
    m_cache->seek(slot.offset);
    QByteArray bytes = m_cache->read(slot.size);
    if (bytes.size() != slot.size)
        throw common::Error(u"page cache file cannot be read"_s,
                            common::Place::inFile(m_cache->fileName()));
    auto page = std::make_shared<PreparedPage>();
    if (!readPage(bytes, *page))
        throw common::Error(u"page cache file cannot be read"_s,
                            common::Place::inFile(m_cache->fileName()));
    return page;
}

} // namespace engine
