#pragma once
// Prepared pages: positioned text, lines, shapes and images, ready for export and preview.
// Positions and sizes are pixels at 96 dpi from the top left corner of the paper.
// Pages beyond a limit are kept in a cache file, so that memory stays bounded for long reports.

#include "engine/template/model.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QFile;

namespace engine {

struct MemoLines; // engine/pages/memolines.h

// Custom: drawn by the handler registered for `customClass` (engine/pages/custom.h).
enum class ItemKind : quint8 { Text, Line, Shape, Picture, CheckBox, Custom };

// How an item looks; shared by many items through PreparedPages::styles().
struct ItemStyle {
    FontSpec font;
    FrameSpec frame;
    QColor fill; // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    int rotation = 0;
    double gapX = 2, gapY = 1, lineSpacing = 2;
    bool htmlTags = false; // the text holds HTML tags (engine/pages/text.h)
    ShapeKind shape = ShapeKind::Rectangle;
    CheckStyle checkStyle = CheckStyle::Cross;
    QColor checkColor = Qt::black;
    bool keepAspectRatio = true, stretched = true, center = false;

    bool operator==(const ItemStyle&) const = default;
};

// For the style table's index: equal styles hash equal.
size_t qHash(const ItemStyle& s, size_t seed = 0);

// The look of a template object printed with the given font and fill (which a script or a
// highlight may have changed from the object's own).
ItemStyle itemStyleOf(const ReportObject& o, const FontSpec& font, const QColor& fill);

struct PageItem {
    ItemKind kind = ItemKind::Text;
    bool checked = false; // check box
    int style = 0;        // index into PreparedPages::styles()
    int tag = 0;
    int cursor = 0; // Windows cursor id; -21 is the hand cursor
    // A fill drawn instead of the style's, kept apart from it: in the pages file a Color right
    // after Cursor (before Tag), so that taking it out again gives back the object's own.
    QColor mark;
    double x = 0, y = 0, w = 0, h = 0;
    QString name; // name of the template object
    QString text;
    QByteArray image;    // encoded image bytes (picture items); the payload of custom items
    QString customClass; // template class of a custom item
    // The lines of a text item as the layout broke them; null when not made (they are made
    // when the item is drawn). Not part of the pages file.
    std::shared_ptr<const MemoLines> lines;
};

struct PreparedPage {
    double width = 0, height = 0; // paper size
    std::vector<PageItem> items;
};

class PreparedPages {
public:
    PreparedPages();
    ~PreparedPages();
    PreparedPages(const PreparedPages&) = delete;
    PreparedPages& operator=(const PreparedPages&) = delete;

    void clear();
    int count() const { return int(m_slots.size()); }

    // Page i; may be read back from the cache file (common::Error when that fails). The pointer
    // stays valid while held.
    std::shared_ptr<const PreparedPage> page(int i) const;
    void add(PreparedPage page);
    void replace(int i, PreparedPage page);

    // Style index of s, added when new.
    int style(const ItemStyle& s);
    const std::vector<ItemStyle>& styles() const { return m_styles; }
    const ItemStyle& styleAt(int i) const { return m_styles[size_t(i)]; }

    // Pages kept in memory before older ones go to the cache file (default 64).
    void setMemoryLimit(int pages) { m_limit = pages; }
    // The most bytes the cache file may take on disk (default 4 GB): a page that would go
    // beyond it throws common::Error instead.
    void setSpillLimit(qint64 bytes) { m_spillLimit = bytes; }
    qint64 spillLimit() const { return m_spillLimit; }
    static constexpr qint64 DefaultSpillLimit = qint64(4) << 30;
    int pagesInMemory() const;

private:
    struct Slot {
        std::shared_ptr<const PreparedPage> page; // null when spilled
        qint64 offset = -1, size = 0;
    };
    void spill();
    std::vector<Slot> m_slots;
    std::vector<ItemStyle> m_styles;
    std::unordered_multimap<size_t, int> m_styleIndex; // hash of a style -> its indexes
    int m_limit = 64;
    int m_inMemory = 0;
    int m_nextSpill = 0;
    qint64 m_spillLimit = DefaultSpillLimit;
    std::unique_ptr<QFile> m_cache;
    std::string m_spillBuffer;
};

} // namespace engine
