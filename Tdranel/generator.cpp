/*
 * Takes a document from its query to its output. produce opens the query, binds it to the report
 * and loads the template, then goes one of three ways: edit mode hands the template to the
 * designer, a stored document goes through storeAndCopy, and the others are previewed. Rendering
 * and export come before storing, so their failures throw while the table is still untouched. A
 * copy that fails after the storing is returned in the Outcome instead. Callers connect first, as
 * all database work shares the generator's one connection.
 */
#include "Tdranel/generator.h"

#include "Tdranel/error.h"
#include "Tdranel/pdf_store.h"

#include "common/files.h"
#include "common/paths.h"
#include "common/site.h"
#include "db/query.h"
#include "db/script_processor.h"
#include "engine/db_source.h"
#include "engine/graphics/objects.h"
#include "engine/report.h"
#include "engine/template/reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tdranel {
namespace {

// Called for stored documents only, hence two wordings: whatever is not a delivery note is called
// an invoice.
QString notFound(const Document& d, const QString& number) {
    return (d.kind == DocumentKind::DeliveryNote ? u"Dodací list \""_s : u"Faktura \""_s) + number +
           u"\" v databázi není; PDF nebylo vytvořeno."_s;
}

} // namespace

QString copyName(const Document& document, const QString& number) {
    return common::safeFileName(document.copyPrefix + number + u".pdf"_s);
}

Generator::Generator(const Settings& settings, const QString& programFolder, Presenter& presenter,
                     bool editMode)
    : settings_(settings), programFolder_(programFolder), presenter_(presenter),
      editMode_(editMode), connection_(settings.connection) {
    engine::graphics::registerObjects(); // barcodes and charts of the customers' templates
    // Every opening of the connection runs it, a reopen of a dropped connection included.
    connection_.setSessionStatements({u"SET names cp1250;"_s});
}

void Generator::connect() {
    connection_.ensureOpen();
}

QString Generator::siteTemplate(const Document& d) const {
    // When dataFile already answers with the site's own path nothing is copied, so earlier edits
    // of the template are not overwritten.
    const QString own = programFolder_ + d.templateName;
    const QString delivered = common::dataFile(d.templateName, programFolder_);
    if (delivered != own) {
        // An installation's template is read-only: the site edits its own copy.
        common::createFolder(QFileInfo(own).absolutePath());
        common::copyFile(delivered, own);
    }
    return own;
}

void Generator::loadTemplate(engine::Report& report, const Document& document) const {
    const QString path = common::dataFile(document.templateName, programFolder_);
    // Tested apart from the reading, so that a missing template and an unreadable one give
    // different messages.
    if (!QFileInfo(path).isFile())
        throw Error(u"Šablona "_s + path + u" neexistuje."_s);
    try {
        report.loadFromFile(path);
    } catch (const engine::TemplateError& e) {
        throw Error(u"Šablonu "_s + path + u" nelze přečíst: "_s + e.message());
    }
}

Outcome Generator::produce(DocumentKind kind, const DocumentInput& input) {
    const Document& d = document(kind);
    if (kind == DocumentKind::DeliveryNote)
        db::ScriptProcessor(connection_).execute(deliveryNoteScript(connection_, input.value));
    // The templates are offered three data sets; the second and third stay empty.
    db::Query query(connection_, documentQuery(connection_, kind, input));
    db::Query second(connection_);
    db::Query third(connection_);
    query.open();
    // Stops an unknown number before an empty PDF could replace an earlier one. The lists may be
    // empty, and edit mode opens the designer even without rows.
    if (d.stored() && query.isEmpty() && !editMode_)
        throw Error(notFound(d, input.value));

    // The report gets bare pointers to these sources. Locals are destroyed in reverse order, so
    // declaring queries, sources and report in this sequence keeps each alive as long as its user.
    engine::DbDataSource source(query), secondSource(second), thirdSource(third);
    engine::Report report;
    report.setDataSource(u"frxDBDataset1"_s, &source);
    report.setDataSource(u"frxDBDataset2"_s, &secondSource);
    report.setDataSource(u"frxDBDataset3"_s, &thirdSource);
    // Page 200000 still passes and 200001 returns false; prepare below then fails with the message
    // that names this limit.
    report.setProgress([](int pages) { return pages <= maxPages; });
    loadTemplate(report, d);
    if (kind == DocumentKind::OrderList)
        report.setVariable(u"titul"_s, engine::expr::textConstant(input.title));

    // The template has been loaded by now, so a missing or unreadable one ends edit mode with an
    // error as well.
    if (editMode_) {
        engine::designer::DesignInput design;
        design.templatePath = siteTemplate(d);
        design.sources = {{u"frxDBDataset1"_s, &source},
                          {u"frxDBDataset2"_s, &secondSource},
                          {u"frxDBDataset3"_s, &thirdSource}};
        if (kind == DocumentKind::OrderList)
            design.variables = {{u"titul"_s, engine::expr::textConstant(input.title)}};
        design.caption = u"Tdranel - "_s + d.caption + u" ("_s + d.templateName + u")"_s;
        presenter_.design(design);
        // The delivery note's designer opens a second time in place of its preview.
        if (kind == DocumentKind::DeliveryNote && !input.noPreview)
            presenter_.design(design);
        // An empty Outcome: edit mode prepares, stores and copies nothing.
        return {};
    }
    if (!report.prepare())
        throw Error(u"Sestavu "_s + common::resolveName(d.templateName, programFolder_) +
                    u" se nepodařilo připravit: má více než "_s + QString::number(maxPages) +
                    u" stran."_s);
    Outcome out;
    if (d.stored())
        out = storeAndCopy(report, d, input);
    else
        presenter_.preview(report, u"Tdranel - "_s + d.caption);
    out.warnings = report.warnings();
    return out;
}

// The order is export, preview, store, copy. The preview returns when it is closed, so a delivery
// note is stored only after that.
Outcome Generator::storeAndCopy(engine::Report& report, const Document& d,
                                const DocumentInput& input) {
    // This run's own file: neither a file of an earlier start nor one of a concurrent start
    // can take its place.
    QTemporaryDir work(QDir::tempPath() + u"/Tdranel-XXXXXX"_s);
    // The folder and its PDF are deleted when work leaves scope, also on a throw, so reading and
    // copying must finish inside this method.
    if (!work.isValid())
        throw Error(u"Dočasnou složku pro PDF nelze založit: "_s + work.errorString());
    // The name needs no document number, because the folder belongs to this run alone.
    const QString pdf = work.filePath(d.copyPrefix + u".pdf"_s);
    engine::PdfOptions options;
    options.title = d.description + u" "_s + input.value;
    options.author = options.creator = u"Tdranel"_s;
    options.backgrounds = false;
    if (!report.exportPdf(pdf, options))
        throw Error(u"PDF dokladu nelze zapsat do "_s + pdf + u"."_s);
    if (d.kind == DocumentKind::DeliveryNote && !input.noPreview)
        presenter_.preview(report, u"Tdranel - "_s + d.caption);

    // The stored bytes are read back from the file that is copied below, so the table and the copy
    // get the same content.
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"PDF dokladu nelze přečíst: "_s + pdf);
    storePdf(connection_, settings_.pcNumber,
             {d.storeType, d.description, input.value, file.readAll()});
    Outcome out;
    // From here on the row exists. A failure must be returned as copyProblem, since a throw would
    // be reported as exit code 1, which means that nothing was stored.
    out.stored = true;

    // The copy is written under a name of its own and renamed, so that whoever waits for it
    // never reads half a file.
    const bool note = d.kind == DocumentKind::DeliveryNote;
    const QString folder = note ? settings_.deliveryNoteFolder : settings_.invoiceFolder;
    const QString folderProblem =
        note ? settings_.deliveryNoteFolderProblem : settings_.invoiceFolderProblem;
    if (!folderProblem.isEmpty()) {
        out.copyProblem = folderProblem;
        return out;
    }
    const QString target = folder + copyName(d, input.value);
    // Process 4711 writes to a name that begins with a dot and ends in ".4711.part", so two starts
    // copying the same document do not share a partial file. It lies in the target's folder, which
    // keeps the replacement within one file system.
    const QString part = folder + u"."_s + copyName(d, input.value) + u"."_s +
                         QString::number(QCoreApplication::applicationPid()) + u".part"_s;
    if (!QFileInfo(folder).isDir()) {
        out.copyProblem = u"složka "_s + folder + u" neexistuje"_s;
    } else if (common::copyFile(pdf, part) && common::replaceFile(part, target)) {
        out.copy = target;
    } else {
        // Reached when either step failed. After a failed copyFile the target has not been
        // touched, because replaceFile did not run.
        QFile::remove(part);
        out.copyProblem = u"soubor "_s + target + u" nelze zapsat"_s;
    }
    return out;
}

} // namespace tdranel
