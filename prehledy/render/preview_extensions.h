#pragma once
// The preview's own buttons beside the engine's tool bar: "zvýraznit editaci" switches a grey
// background of every editable memo on and off, "odeslat klientem" sends the pages as a PDF with
// the desktop's mail program. Both pass the pages through the saved pages file ("_obj.fp3" in
// the program folder), so that the preview shows the same pages afterwards.

#include "engine/export/pdfexport.h"
#include "engine/preview/mail.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace engine::preview {
class PreviewWindow;
}

namespace prehledy {
class Interaction;
}

namespace prehledy::render {

// The highlight colour (EEEEEE, light grey) as the pages file writes it.
inline constexpr int highlightColour = 15658734;

// The toggle on the pages file text: without the highlight colour every hand-cursor object
// gets it right after its Cursor attribute; with it, it is taken out again. Letter case of the
// replaced text is ignored.
QString toggleHighlight(const QString& pagesText);

// What the buttons of one preview need of the run that made it.
struct PreviewRun {
    QString title;          // report_title: the e-mail copy is named after it
    QString folder;         // report_folder, with a trailing '/'
    engine::PdfOptions pdf; // as "prehled.pdf" is written
    bool english = false;
    bool editing = false; // the editing list is not empty: "zvýraznit editaci" is offered
};

class PreviewExtensions {
public:
    using MailSender = std::function<int(const QString& subject, const QString& attachment)>;

    // person: for the e-mail error (not owned).
    PreviewExtensions(Interaction& person, PreviewRun run);

    // Adds the panel with the buttons to the window's tool bar (the engine's onPreview).
    void addButtons(engine::preview::PreviewWindow& window);

    // The highlight toggle of the window's pages.
    void toggleHighlight(engine::preview::PreviewWindow& window);
    // The pages as "<title> (dd.mm.yyyy hhnnss).pdf" in the report folder, handed to the mail
    // program; a result other than 0 is shown. Returns the file written.
    QString sendByMail(engine::preview::PreviewWindow& window);

    void setMailSender(MailSender sender) { mail_ = std::move(sender); }
    void setNow(const QDateTime& now) { now_ = now; } // tests fix the file name's time

    // The saved pages file: program folder + "_obj.fp3".
    static QString savedPagesPath();

private:
    void guarded(const std::function<void()>& action);

    Interaction& person_;
    PreviewRun run_;
    MailSender mail_ = engine::preview::sendWithMailClient;
    QDateTime now_;
};

} // namespace prehledy::render
