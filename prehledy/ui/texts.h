#pragma once
// The messages, captions and stage texts of the program in both languages.

#include <QLocale>
#include <QString>

namespace prehledy {

using namespace Qt::StringLiterals;

// One text with its Czech and English wording; a text with one wording only has it in both.
struct Wording {
    QString czech;
    QString english;
    const QString& pick(bool useEnglish) const { return useEnglish ? english : czech; }
};

namespace texts {

// Captions.
inline const QString captionPrehledy = u"Prehledy"_s;
inline const QString captionPrehledyDiacritics = u"Přehledy"_s;
inline const QString captionError = u"Přehledy - chyba"_s;
inline const QString captionReports = u"Přehledové sestavy"_s;
inline const QString defaultModuleCaption = u"Kalvor05 - přehledy"_s;

// Run messages.
inline const Wording closePreview{u"Zavřete okno s náhledem sestavy!"_s,
                                  u"Close the preview report!"_s};
inline const Wording pinPrompt{u"PIN pro přístup"_s, u"PIN"_s};
inline const Wording wrongPin{u"Chybný PIN!"_s, u"Wrong PIN!"_s};
inline const Wording parameterError{u"Chyba zadaných parametrů!"_s, u"Error parameters!"_s};
inline const Wording emptySelection{u"Prázdný výběr!"_s, u"Empty selection!"_s};
// A stage whose part of the program is not built into this version.
inline const Wording notAvailable{u"Tato část programu zatím není k dispozici: "_s,
                                  u"This part of the program is not available yet: "_s};

// The connection error: "Chyba připojení k SQL!\r" and the database name (one wording), then
// the server's reason and the settings file the connection settings came from, when known.
inline QString connectionError(const QString& database, const QString& reason = QString(),
                               const QString& settingsFile = QString(), bool english = false) {
    QString text = u"Chyba připojení k SQL!\r"_s + database;
    if (!reason.isEmpty())
        text += u'\r' + reason;
    if (!settingsFile.isEmpty())
        text +=
            (english ? u"\rConnection settings: "_s : u"\rNastavení připojení: "_s) + settingsFile;
    return text;
}

// A report number that no definition has: "Sestava N neexistuje."
inline QString reportMissing(const QString& id, bool english) {
    return english ? u"Report %1 does not exist."_s.arg(id) : u"Sestava %1 neexistuje."_s.arg(id);
}

// A web run without a report number (no /id=, or one that is not a whole number).
inline const Wording reportIdMissing{
    u"Chybí číslo sestavy: zadejte /id=N (celé číslo)."_s,
    u"The report number is missing: give /id=N (a whole number)."_s};

// The status text after the hot key switched the design of the next runs on or off.
inline const Wording designOn{u"Další sestavy se otevřou k úpravám (Ctrl+Shift+F10 vypne)"_s,
                              u"The next reports open for design (Ctrl+Shift+F10 ends it)"_s};
inline const Wording designOff{u"Další sestavy se vytvoří"_s, u"The next reports are made"_s};

// A file handed to the desktop that no program opened.
inline const Wording cannotOpenFile{u"Soubor nelze otevřít (chybí program, který ho zobrazí): "_s,
                                    u"The file cannot be opened (no program to show it): "_s};

// Buttons.
inline const QString buttonOk = u"OK"_s;
inline const QString buttonStorno = u"storno"_s;

// Stage texts of the status bars.
inline const Wording stagePreparation{u"Předzpracování dat"_s, u"Data preparation"_s};
inline const Wording stageCollation{u"Zpracování dat"_s, u"Data collation"_s};
inline const Wording stageReport{u"Generace sestavy"_s, u"Create report"_s};
inline const Wording stagePdf{u"Zápis PDF"_s, u"Writing PDF"_s};
inline const Wording stageVersionCheck{u"Kontrola nové verze"_s, u"Checking new version"_s};
inline const Wording stageXls{u"Generace XLS"_s, u"Generace XLS"_s};
inline const Wording stageXml{u"Generace XML"_s, u"Generace XML"_s};

// The XLS export: "XLS soubor: NAME byl uložen!"; a workbook of more sheets names them.
inline QString xlsSaved(const QString& name, int sheets, bool english) {
    QString text = english ? u"XLS file: "_s + name + u" was saved!"_s
                           : u"XLS soubor: "_s + name + u" byl uložen!"_s;
    if (sheets > 1)
        text += english ? u" The rows fill the sheets Sheet1 to Sheet%1."_s.arg(sheets)
                        : u" Řádky zaplnily listy Sheet1 až Sheet%1."_s.arg(sheets);
    return text;
}
inline const Wording xlsNotSaved{
    u"Chyba generace XLS. Excel není nainstalován, nebo je spuštěn?"_s,
    u"Error generation XLS file. Excel is not installed or is running?"_s};
// The status text of a long step: "Generace sestavy – záznam 12 000 z 100 000, strana 240".
inline QString progressText(const QString& stage, qint64 records, qint64 total, int pages,
                            bool english) {
    const QLocale locale(english ? QLocale::English : QLocale::Czech);
    QString text = stage;
    if (total > 0)
        text += (english ? u" – record %1 of %2"_s : u" – záznam %1 z %2"_s)
                    .arg(locale.toString(records), locale.toString(total));
    if (pages >= 0)
        text += (total > 0 ? u", "_s : u" – "_s) +
                (english ? u"page %1"_s : u"strana %1"_s).arg(locale.toString(pages));
    return text;
}

} // namespace texts
} // namespace prehledy
