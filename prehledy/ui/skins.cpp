/*
 * Turns a skin name into a Qt style sheet and sets it on a widget. The name is first looked up in
 * a fixed table of palettes; only a name found there leads to a file being read. The site's own
 * sheet wins if it has content, otherwise the palette's colours are put into the common sheet. The
 * table and the common sheet are kept after their first use, while a site's sheet is read on each
 * request.
 */
#include "prehledy/ui/skins.h"

#include "common/paths.h"
#include "common/site.h"

#include <QFile>
#include <QHash>
#include <QWidget>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace prehledy::skins {
namespace {

using Palette = std::array<std::pair<const char16_t*, const char16_t*>, 15>;

// Colours of each skin, by marker of the common sheet.
const QHash<QString, Palette>& palettes() {
    // Built on the first call and never changed, so references and iterators into it stay valid
    // between calls; styleSheet relies on that. A row with fewer than 15 pairs would still compile
    // and leave null pointers in the rest.
    static const QHash<QString, Palette> table{
        {emeraldColor1, // dark buttons with white text: the running report stands out
         {{{u"text", u"#10321f"},
           {u"window", u"#eef8f1"},
           {u"border", u"#145c34"},
           {u"tab", u"#cdebd7"},
           {u"tabText", u"#10321f"},
           {u"tabHover", u"#b5e0c4"},
           {u"hover", u"#1a7342"},
           {u"buttonTop", u"#23834c"},
           {u"buttonBottom", u"#146638"},
           {u"buttonText", u"#ffffff"},
           {u"pressed", u"#0f5a30"},
           {u"accent", u"#0e6b36"},
           {u"accentText", u"#ffffff"},
           {u"field", u"#ffffff"},
           {u"disabledText", u"#a9cdb7"}}}},
        {emeraldColor2,
         {{{u"text", u"#173325"},
           {u"window", u"#f3f8f5"},
           {u"border", u"#8fbfa3"},
           {u"tab", u"#dcede3"},
           {u"tabText", u"#173325"},
           {u"tabHover", u"#cbe9d7"},
           {u"hover", u"#cbe9d7"},
           {u"buttonTop", u"#ffffff"},
           {u"buttonBottom", u"#e1f0e7"},
           {u"buttonText", u"#173325"},
           {u"pressed", u"#b5dcc4"},
           {u"accent", u"#277a4b"},
           {u"accentText", u"#ffffff"},
           {u"field", u"#ffffff"},
           {u"disabledText", u"#9bb1a4"}}}},
        {sportsCyan,
         {{{u"text", u"#0f2f3a"},
           {u"window", u"#f1f9fc"},
           {u"border", u"#7cbfd6"},
           {u"tab", u"#d5eef7"},
           {u"tabText", u"#0f2f3a"},
           {u"tabHover", u"#c2e8f5"},
           {u"hover", u"#c2e8f5"},
           {u"buttonTop", u"#ffffff"},
           {u"buttonBottom", u"#dff1f8"},
           {u"buttonText", u"#0f2f3a"},
           {u"pressed", u"#a6dbee"},
           {u"accent", u"#14789c"},
           {u"accentText", u"#ffffff"},
           {u"field", u"#ffffff"},
           {u"disabledText", u"#93aeb8"}}}},
        {diamondGreen,
         {{{u"text", u"#22301f"},
           {u"window", u"#f4f7f1"},
           {u"border", u"#9db28f"},
           {u"tab", u"#e1e9d9"},
           {u"tabText", u"#22301f"},
           {u"tabHover", u"#d3e2c6"},
           {u"hover", u"#d3e2c6"},
           {u"buttonTop", u"#fbfdf9"},
           {u"buttonBottom", u"#e4ecdc"},
           {u"buttonText", u"#22301f"},
           {u"pressed", u"#c3d6b2"},
           {u"accent", u"#4a7a2e"},
           {u"accentText", u"#ffffff"},
           {u"field", u"#ffffff"},
           {u"disabledText", u"#a2ad9a"}}}},
        {silverColor1,
         {{{u"text", u"#222628"},
           {u"window", u"#f5f6f7"},
           {u"border", u"#a9b0b6"},
           {u"tab", u"#e3e6e9"},
           {u"tabText", u"#222628"},
           {u"tabHover", u"#d6dbe0"},
           {u"hover", u"#d6dbe0"},
           {u"buttonTop", u"#fdfdfd"},
           {u"buttonBottom", u"#e5e8eb"},
           {u"buttonText", u"#222628"},
           {u"pressed", u"#c8ced4"},
           {u"accent", u"#5b6b7a"},
           {u"accentText", u"#ffffff"},
           {u"field", u"#ffffff"},
           {u"disabledText", u"#a3a9ae"}}}},
    };
    return table;
}

// A file that cannot be opened and an empty one both give an empty string, so callers cannot tell
// them apart.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString builtInSheet(const Palette& palette) {
    // Read once per process. The replacements below work on a copy, so the markers stay in place
    // for the next skin.
    static const QString common = readFile(u":/prehledy/skins/skin.qss"_s);
    QString sheet = common;
    // The "@" on both sides keeps "tab" from matching inside "@tabText@", so the order of the
    // pairs does not matter. With emeraldColor1 each "@accent@" becomes "#0e6b36".
    for (const auto& [marker, colour] : palette)
        sheet.replace(u'@' + QString::fromUtf16(marker) + u'@', QString::fromUtf16(colour));
    return sheet;
}

} // namespace

// The match is exact, case included: "silvercolor1" is unknown.
bool isKnown(const QString& name) {
    return palettes().contains(name);
}

QString styleSheet(const QString& name) {
    const auto palette = palettes().constFind(name);
    // Leaving here also means that only names from the table become part of a file path.
    if (palette == palettes().constEnd())
        return QString();
    const QString own = readFile(common::dataFile(u"skins/"_s + name + u".qss"_s));
    return own.isEmpty() ? builtInSheet(*palette) : own;
}

// Replaces the sheet the widget had before, wherever it was set; a null widget is ignored.
void apply(QWidget* widget, const QString& name) {
    if (widget)
        widget->setStyleSheet(styleSheet(name));
}

} // namespace prehledy::skins
