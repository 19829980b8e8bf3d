#pragma once
// Rich text (RTF) as rich-text objects of templates keep it: the paragraphs, fonts, sizes, bold,
// italic, underline, colours and alignment, and table rows as lines, turned into the text of a
// memo with the HTML tags memos print (engine/pages/text.h). Pictures, styles and other
// destinations are left out.

#include <QByteArray>
#include <QColor>
#include <QString>

namespace engine {

struct RtfText {
    QString html;      // the text with <b>, <i>, <u>, <font color size>, line breaks as \n
    QString fontName;  // the font of the first text, empty when the RTF names none
    double fontPt = 0; // its size in points, 0 when not given
    int align = 0;     // of the first paragraph: 0 left, 1 right, 2 centre, 3 justified
};

// The rich text of RTF bytes (`{\rtf1 ...}`); characters given as \'hh are read in the
// document's code page (\ansicpgN, Windows-1252 when it names none).
RtfText parseRtf(const QByteArray& rtf);

// The RTF document inside the property data of a rich-text object (a "RichEdit" property whose
// value is the document's bytes); empty when there is none.
QByteArray rtfOfPropData(const QByteArray& propData);

} // namespace engine
