#pragma once
// The lines of a text item as they are drawn: runs of one font each, placed in the item's box.
// The layout makes them when it prints a memo and keeps them in the page item, so that every
// drawer (PDF, preview, print) draws them without measuring the text again; items without them
// (pages read from a pages file, cross-tab cells) get them made once when drawn.

#include "engine/pages/prepared.h"

#include <QTransform>

#include <memory>
#include <vector>

namespace engine {

struct TextRun {
    QString text;
    quint16 font = 0;           // index into MemoLines::fonts
    double x = 0, baseline = 0; // from the box's left and from the top of the first line
};

struct MemoLines {
    QString text;                // what they were made of
    double width = 0;            // the box's width they were made for (its height when rotated)
    int style = -1;              // the item's style they were made with
    std::vector<FontSpec> fonts; // fonts[0]: the item's own
    std::vector<TextRun> runs;
    double total = 0;     // height of the lines (the last line's spacing left out)
    bool tooWide = false; // a line reaches past the inner width and its tolerance
    double needed = 0;    // the height a stretching memo needs: lines, gaps and frame
};

// The width of the box the lines of a text item are broken to (the height when turned by a
// quarter).
double lineBoxWidth(const PageItem& it, const ItemStyle& s);

// The lines of text in the look s (style index `style`) broken to boxWidth.
std::shared_ptr<const MemoLines> makeMemoLines(const QString& text, const ItemStyle& s, int style,
                                               double boxWidth);
// The item's own lines when they were made for its text, style and width; else made now.
std::shared_ptr<const MemoLines> memoLines(const PageItem& it, const ItemStyle& s);

// Where the lines go in a box of the given height (its width when rotated): the top of the
// first line by the vertical alignment, and whether the text must be clipped to the box.
struct TextPlacement {
    double top = 0;
    bool clip = false;
};
TextPlacement textPlacement(const MemoLines& lines, const ItemStyle& s, double boxHeight);
// From the text box's own corner (its top left as the text reads) to page pixels.
QTransform textTransform(const PageItem& it, const ItemStyle& s);

} // namespace engine
