#include "prehledy/render/preview_extensions.h"

#include "prehledy/render/render_texts.h"
#include "prehledy/ui/interaction.h"

#include "common/error.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "engine/preview/mail.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"

#include <QFile>
#include <QPushButton>
#include <QToolBar>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace prehledy::render {
namespace {

const QString handCursor = u"Cursor=\"-21\" "_s;

QString colourAttribute() {
    return u"Color=\""_s + QString::number(highlightColour) + u"\""_s;
}

QPushButton* toolButton(const QString& text, const QString& name, int left, QWidget* panel) {
    auto* b = new QPushButton(text, panel);
    b->setObjectName(name);
    b->setGeometry(left, 0, 120, 22);
    QFont f = b->font();
    f.setPointSize(8);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    return b;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString toggleHighlight(const QString& pagesText) {
    // With the colour, Cursor="-21" is followed by Color="15658734"; both strings end in a blank,
    // so taking the colour out restores the exact text.
    const QString marked = handCursor + colourAttribute() + u' ';
    // One occurrence of the colour anywhere decides the direction, so the on/off state lives in
    // the pages and needs no field.
    if (!pagesText.contains(colourAttribute()))
        return common::replaceAll(pagesText, handCursor, marked);
    return common::replaceAll(pagesText, marked, handCursor);
}

PreviewExtensions::PreviewExtensions(Interaction& person, PreviewRun run)
    : person_(person), run_(std::move(run)) {}

QString PreviewExtensions::savedPagesPath() {
    return common::programPath(u"_obj.fp3"_s);
}

void PreviewExtensions::guarded(const std::function<void()>& action) {
    // A file that cannot be written is shown here, not left to the event loop.
    try {
        action();
    } catch (const common::Error& error) {
        person_.message(error.text(), prehledy::texts::captionPrehledy, MessageIcon::Stop);
    }
}

void PreviewExtensions::addButtons(engine::preview::PreviewWindow& window) {
    // The program's own bar: never in the engine bar's overflow, whatever the window's width.
    QToolBar* bar = window.programBar();
    auto* panel = new QWidget(bar);
    panel->setObjectName(u"programButtons"_s);
    panel->setFixedSize(250, std::max(22, bar->height()));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    if (run_.editing) {
        QPushButton* b =
            toolButton(texts::highlightEditing.pick(run_.english), u"highlightEditing"_s, 5, panel);
        QObject::connect(b, &QPushButton::clicked, &window,
                         [this, &window] { guarded([&] { toggleHighlight(window); }); });
    }
    QPushButton* mail =
        toolButton(texts::sendByMail.pick(run_.english), u"sendByMail"_s, 130, panel);
    QObject::connect(mail, &QPushButton::clicked, &window,
                     [this, &window] { guarded([&] { sendByMail(window); }); });
    bar->addWidget(panel);
    window.fitToolBars();
}

void PreviewExtensions::toggleHighlight(engine::preview::PreviewWindow& window) {
    engine::Report& report = window.report();
    const QString path = savedPagesPath();
    QFile::remove(path);
    report.savePreparedPages(path);
    const QString text = render::toggleHighlight(QString::fromUtf8(readAll(path)));
    // A failed write (a full disk) is reported; the preview keeps the pages it shows.
    if (!common::writeFileAtomically(path, text.toUtf8())) {
        common::Error error(
            u"Soubor %1 nelze zapsat (plný disk nebo chybí právo zápisu)"_s.arg(path));
        error.setEnglish(u"Cannot write the file %1 (disk full or no right to write)"_s.arg(path));
        throw error;
    }
    report.loadPreparedPages(path);
    window.refresh();
}

QString PreviewExtensions::sendByMail(engine::preview::PreviewWindow& window) {
    engine::Report& report = window.report();
    const QDateTime now = now_.isValid() ? now_ : QDateTime::currentDateTime();
    // The time has no separators: 14:07:09 gives 140709. Two sends within one second share a file
    // name.
    const QString subject = run_.title + u" ("_s + now.toString(u"dd.MM.yyyy hhmmss"_s) + u")"_s;
    // The title is data: it becomes one file name inside the report folder.
    const QString file = run_.folder + common::safeFileName(subject + u".pdf"_s);
    const QString pages = savedPagesPath();
    report.savePreparedPages(pages);
    // The pages as they are shown (edits and highlight included) are exported; the report is
    // not prepared again, so its script functions do not run a second time.
    report.exportPdf(file, run_.pdf);
    const int result = mail_(subject, file);
    // A failure is only shown: the PDF stays in the report folder, the pages are still reloaded
    // and the path is returned.
    if (result != 0)
        person_.message(texts::mailError(result, run_.english), prehledy::texts::captionPrehledy,
                        MessageIcon::Stop);
    report.loadPreparedPages(pages);
    window.refresh();
    return file;
}

} // namespace prehledy::render
