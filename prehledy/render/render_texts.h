#pragma once
// The messages and button captions of the script functions, the write-back and the preview's
// own buttons, in both languages.

#include "prehledy/ui/texts.h"

namespace prehledy::render::texts {

using namespace Qt::StringLiterals;

inline const Wording definitionError{u"Chyba při zpracování požadavku - chyba definice"_s,
                                     u"Request processing error - definition error"_s};
// A record key that is not a whole number: nothing is read or written.
inline const Wording badRecordKey{u"Chybný klíč záznamu (není celé číslo): "_s,
                                  u"Wrong record key (not a whole number): "_s};
// The row of an edited value is gone (deleted since the report was made): nothing written.
inline const Wording rowMissing{u"Záznam už v databázi není, hodnota nebyla zapsána."_s,
                                u"The record is no longer in the database; the value was not "
                                u"written."_s};
// The database keeps another value than the one typed (cut to the column's length or range).
inline const Wording storedOtherwise{u"Databáze uložila jinou hodnotu, než byla zadána: "_s,
                                     u"The database stored another value than the one typed: "_s};
inline const QString buttonContinue = u"pokračovat"_s;
inline const Wording highlightEditing{u"zvýraznit editaci"_s, u"highlight editing"_s};
inline const Wording sendByMail{u"odeslat klientem"_s, u"send with eml.cl."_s};
inline QString mailError(int result, bool english) {
    return (english ? u"Error on send e-mail! ("_s : u"Chyba při generování emailu! ("_s) +
           QString::number(result) + u")"_s;
}

} // namespace prehledy::render::texts
