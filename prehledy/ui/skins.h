#pragma once
// The named skins of the program as Qt style sheets. Each skin is a palette laid over one common
// sheet (skins/skin.qss, built in); a file "skins/NAME.qss" in the program folder replaces the
// built-in sheet of that skin, so a site can restyle the program without building it. Such a
// file is read as UTF-8 and used as it is (it names its colours itself); an empty or unreadable
// one keeps the built-in sheet. The installation ships no such folder: a site makes it, and
// can start from the built-in sheet with the skin's colours in place of its markers.

#include <QString>

class QWidget;

namespace prehledy::skins {

using namespace Qt::StringLiterals;

inline const QString emeraldColor1 = u"EmeraldColor1"_s; // marks the button of the running report
inline const QString emeraldColor2 = u"EmeraldColor2"_s;
inline const QString sportsCyan = u"SportsCyan"_s;
inline const QString diamondGreen = u"DiamondGreen"_s;
inline const QString silverColor1 = u"SilverColor1"_s;

// True for the five names above.
bool isKnown(const QString& name);

// The style sheet of a skin: the program folder's "skins/NAME.qss" when it exists and can be
// read, else the built-in sheet. Empty for an empty or unknown name (the default look).
QString styleSheet(const QString& name);

// Gives a window (and everything inside it) the skin; an empty or unknown name gives the
// default look back.
void apply(QWidget* widget, const QString& name);

} // namespace prehledy::skins
