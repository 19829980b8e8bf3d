#pragma once
// The messages, captions and stage texts of the program in both languages.

#include <QString>

namespace prehledy {

// One text with its Czech and English wording; a text with one wording only has it in both.
struct Wording {
    QString czech;
    QString english;
    const QString& pick(bool useEnglish) const { return useEnglish ? english : czech; }
};

namespace texts {

// Captions.
inline const QString captionPrehledy = QStringLiteral("Prehledy");
inline const QString captionPrehledyDiacritics = QStringLiteral("Přehledy");
inline const QString captionError = QStringLiteral("Přehledy - chyba");
inline const QString captionReports = QStringLiteral("Přehledové sestavy");
inline const QString defaultModuleCaption = QStringLiteral("Kalvor05 - přehledy");

// Run messages.
inline const Wording closePreview{QStringLiteral("Zavřete okno s náhledem sestavy!"),
                                  QStringLiteral("Close the preview report!")};
inline const Wording pinPrompt{QStringLiteral("PIN pro přístup"), QStringLiteral("PIN")};
inline const Wording wrongPin{QStringLiteral("Chybný PIN!"), QStringLiteral("Wrong PIN!")};
inline const Wording parameterError{QStringLiteral("Chyba zadaných parametrů!"),
                                    QStringLiteral("Error parameters!")};
inline const Wording emptySelection{QStringLiteral("Prázdný výběr!"),
                                    QStringLiteral("Empty selection!")};
// A stage whose part of the program is not built into this version.
inline const Wording notAvailable{
    QStringLiteral("Tato část programu zatím není k dispozici: "),
    QStringLiteral("This part of the program is not available yet: ")};

// The connection error (one wording only): "Chyba připojení k SQL!\r" and the database name.
inline QString connectionError(const QString& database) {
    return QStringLiteral("Chyba připojení k SQL!\r") + database;
}

// Buttons.
inline const QString buttonOk = QStringLiteral("OK");
inline const QString buttonStorno = QStringLiteral("storno");

// Stage texts of the status bars.
inline const Wording stagePreparation{QStringLiteral("Předzpracování dat"),
                                      QStringLiteral("Data preparation")};
inline const Wording stageCollation{QStringLiteral("Zpracování dat"),
                                    QStringLiteral("Data collation")};
inline const Wording stageReport{QStringLiteral("Generace sestavy"),
                                 QStringLiteral("Create report")};
inline const Wording stageVersionCheck{QStringLiteral("Kontrola nové verze"),
                                       QStringLiteral("Checking new version")};

} // namespace texts
} // namespace prehledy
