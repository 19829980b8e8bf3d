#pragma once
// The captions of the check's reports for people (HTML and PDF) in both languages, and what the
// two reports share: a definition's mark, the counts in words, the duration, the write error.

#include "prehledy/check/finding.h"
#include "prehledy/ui/texts.h"

#include "common/error.h"

#include <QString>

namespace check::report {

using prehledy::Wording;

inline const Wording title{u"Kontrola katalogu sestav"_s, u"Report catalogue check"_s};
inline const Wording database{u"Databáze"_s, u"Database"_s};
inline const Wording server{u"Server"_s, u"Server"_s};
inline const Wording checkedAt{u"Zkontrolováno"_s, u"Checked"_s};
inline const Wording duration{u"Trvání"_s, u"Duration"_s};
inline const Wording summary{u"Souhrn"_s, u"Summary"_s};
inline const Wording definitions{u"Definic"_s, u"Definitions"_s};
inline const Wording withErrors{u"S chybami"_s, u"With errors"_s};
inline const Wording errors{u"Chyb"_s, u"Errors"_s};
inline const Wording warnings{u"Upozornění"_s, u"Warnings"_s};
inline const Wording notChecked{u"Neověřeno"_s, u"Not checked"_s};
inline const Wording contents{u"Obsah"_s, u"Contents"_s};
inline const Wording severity{u"Závažnost"_s, u"Severity"_s};
inline const Wording where{u"Místo"_s, u"Where"_s};
inline const Wording finding{u"Nález"_s, u"Finding"_s};
inline const Wording clean{u"Bez nálezů"_s, u"Clean"_s};
inline const Wording cleanText{u"Definice prošla všemi kontrolami."_s,
                               u"The definition passed every check."_s};
inline const Wording page{u"Strana"_s, u"Page"_s};
inline const Wording noDefinitions{u"Žádná definice nebyla zkontrolována."_s,
                                   u"No definition was checked."_s};
inline const Wording legend{
    u"Chyba: sestava selže nebo dá špatný výsledek. Upozornění: poběží, ale jinak než na původní "
    u"instalaci. Neověřeno: nelze ověřit bez spuštění."_s,
    u"Error: the report fails or gives a wrong result. Warning: it runs, but not as on the old "
    u"installation. Not checked: cannot be verified without running it."_s};

// How a definition came out, worst first: what its mark and colour show.
enum class Mark { Error, Warning, NotChecked, Clean };

Mark markOf(const DefinitionResult& definition);
// "error", "warning", "not_checked", "ok": the class names of the HTML page and the status the
// PDF's template colours by.
QString markName(Mark mark);
// "chyba", "upozornění", "neověřeno", "bez nálezů".
QString markCaption(Mark mark, bool english);
QString severityCaption(Severity severity, bool english);
// "chyby: 2, upozornění: 1" (only the counts above zero); the clean caption when there are none.
QString countsText(const DefinitionResult& definition, bool english);
// "40 ms", "1,2 s", "12,4 s", "2 min 5 s" (decimal comma in Czech).
QString durationText(qint64 milliseconds, bool english);

// "Nelze zapsat soubor FILE: REASON" (English wording "Cannot write the file FILE: REASON").
common::Error cannotWrite(const QString& file, const QString& reason);

} // namespace check::report
