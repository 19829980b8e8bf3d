/*
 * Keeps the finished pages of a report and the table of item styles they share. New and replaced
 * pages go into slots in memory; once more are held than the limit allows, the earliest are
 * serialised to the end of one temporary file and their slots keep just an offset and a size.
 * Reading a page hides the difference: the caller gets a shared pointer either way. Items refer to
 * styles by index, in memory and on disk, so the style table only grows until everything is
 * cleared together.
 */
#include "engine/pages/prepared.h"

#include "common/error.h"

#include <QDataStream>
#include <QDir>
#include <QHashFunctions>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace engine {

// A field added to ItemStyle needs a line here too, otherwise it keeps its default whatever the
// object says.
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
// Defined here because the header only forward declares QFile, which unique_ptr must see whole to
// delete.
PreparedPages::~PreparedPages() = default;

void PreparedPages::clear() {
    m_slots.clear();
    m_styles.clear();
    m_styleIndex.clear();
    m_inMemory = 0;
    m_nextSpill = 0;
    // Dropping the QTemporaryFile also removes it from disk; the next spill makes a new one.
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
    // A spilled slot was not counted in memory, but its new page is.
    if (!slot.page)
        ++m_inMemory;
    slot.page = std::make_shared<const PreparedPage>(std::move(page));
    slot.offset = -1;
    // Steps back so that spill() meets this page again: with m_nextSpill at 33, replacing page 5
    // sets it to 5.
    if (m_nextSpill > i)
        m_nextSpill = i;
    if (m_inMemory > m_limit)
        spill();
}

int PreparedPages::pagesInMemory() const {
    return m_inMemory;
}

namespace {

// The field order and integer widths must match readPage(). The broken lines are left out, so an
// item read back has null lines.
void writePage(QDataStream& s, const PreparedPage& p) {
    s << p.width << p.height << quint32(p.items.size());
    for (const auto& it : p.items)
        s << quint8(it.kind) << it.checked << qint32(it.style) << qint32(it.tag)
          << qint32(it.cursor) << it.x << it.y << it.w << it.h << it.name << it.text << it.image
          << it.customClass << it.mark;
}

PreparedPage readPage(QDataStream& s) {
    PreparedPage p;
    quint32 n = 0;
    s >> p.width >> p.height >> n;
    p.items.resize(n);
    for (auto& it : p.items) {
        quint8 kind = 0;
        qint32 style = 0, tag = 0, cursor = 0;
        s >> kind >> it.checked >> style >> tag >> cursor >> it.x >> it.y >> it.w >> it.h >>
            it.name >> it.text >> it.image >> it.customClass >> it.mark;
        it.kind = ItemKind(kind);
        it.style = style;
        it.tag = tag;
        it.cursor = cursor;
    }
    return p;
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
    // With a limit of 64 the 65th page brings this to 32, so 33 pages go out at once rather than
    // one per add.
    int target = std::max(1, m_limit / 2);
    while (m_inMemory > target && m_nextSpill < int(m_slots.size())) {
        Slot& slot = m_slots[size_t(m_nextSpill)];
        ++m_nextSpill;
        if (!slot.page)
            continue;
        if (slot.page.use_count() > 1)
            continue; // held by a reader: keep it
        QByteArray bytes;
        {
            QDataStream s(&bytes, QIODevice::WriteOnly);
            writePage(s, *slot.page);
        }
        qint64 at = m_cache->size();
        // The size in the message is rounded up to whole megabytes.
        if (at + bytes.size() > m_spillLimit)
            throw common::Error(u"the prepared pages would take more than %1 MB on disk"_s.arg(
                                    (m_spillLimit + (1 << 20) - 1) >> 20),
                                common::Place::inFile(m_cache->fileName()));
        // page() moves the position of the same file, so it is set before each write.
        m_cache->seek(at);
        if (m_cache->write(bytes) != bytes.size())
            return;
        // The slot changes only after a complete write; until then the page is still served from
        // memory.
        slot.offset = at;
        slot.size = bytes.size();
        slot.page.reset();
        --m_inMemory;
    }
}

std::shared_ptr<const PreparedPage> PreparedPages::page(int i) const {
    const Slot& slot = m_slots.at(size_t(i));
    if (slot.page)
        return slot.page;
    // The page read back is not put into its slot, so m_inMemory stays as it is and each call for
    // a spilled page reads the file again.
    m_cache->seek(slot.offset);
    QByteArray bytes = m_cache->read(slot.size);
    if (bytes.size() != slot.size)
        throw common::Error(u"page cache file cannot be read"_s,
                            common::Place::inFile(m_cache->fileName()));
    QDataStream s(bytes);
    return std::make_shared<const PreparedPage>(readPage(s));
}

} // namespace engine
