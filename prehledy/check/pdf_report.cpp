// The check's PDF report: the delivered template "kontrola.fr3" (a site may keep its own copy in
// its folder, found first as every delivered file is) over one row per finding, prepared and
// written by the report engine.

#include "prehledy/check/check_report.h"
#include "prehledy/check/report_texts.h"

#include "common/site.h"
#include "engine/expr/variables.h"
#include "engine/report.h"
#include "engine/write_error.h"

#include <QFileInfo>

namespace check {
namespace {

using namespace report;

const QString templateName = u"kontrola.fr3"_s;
// The template's bands reach the rows by this name, so a change here needs the same change in the
// template.
const QString dataSetName = u"kontrola"_s;

// One row per finding; a definition without findings gets one row saying it is clean. stav is
// the definition's mark, zavaznost the finding's ("ok" on the clean row): the template colours
// by them.
engine::MemoryDataSource findingRows(const CheckResult& result, bool english) {
    // Every addRow below gives its values in this column order; a new column must take the same
    // position in both calls.
    engine::MemoryDataSource rows({u"id"_s, u"titul"_s, u"stav"_s, u"stav_text"_s, u"zavaznost"_s,
                                   u"zavaznost_text"_s, u"misto"_s, u"text"_s});
    for (const DefinitionResult& d : result.definitions) {
        const QVariant id = d.id;
        // Mark and counts belong to the definition and repeat on each of its rows: two errors and
        // one warning make three rows, all with stav "error", while zavaznost is "error" twice and
        // "warning" once.
        const QString mark = markName(markOf(d));
        const QString counts = countsText(d, english);
        if (d.findings.isEmpty()) {
            // With no findings the definition's mark also serves as the severity, and the place
            // stays empty.
            rows.addRow({id, d.title, mark, counts, mark, markCaption(Mark::Clean, english),
                         QString(), cleanText.pick(english)});
            continue;
        }
        for (const Finding& f : d.findings)
            rows.addRow({id, d.title, mark, counts, severityName(f.severity),
                         severityCaption(f.severity, english), f.where, f.text});
    }
    // A result without definitions gives a source with no rows.
    return rows;
}

// Names starting with c_ carry the captions in the chosen language; the others carry the values of
// this result.
void setVariables(engine::Report& r, const CheckResult& result, bool english) {
    const auto text = [&r](const QString& name, const QString& value) {
        // A variable's value is an expression, so text goes in as a constant; otherwise a database
        // name would be evaluated as a formula.
        r.setVariable(name, engine::expr::textConstant(value));
    };
    const auto caption = [&](const QString& name, const Wording& wording) {
        text(name, wording.pick(english));
    };
    caption(u"c_nadpis"_s, title);
    caption(u"c_databaze"_s, database);
    caption(u"c_server"_s, server);
    caption(u"c_zkontrolovano"_s, checkedAt);
    caption(u"c_trvani"_s, duration);
    caption(u"c_definic"_s, definitions);
    caption(u"c_s_chybami"_s, withErrors);
    caption(u"c_chyb"_s, errors);
    caption(u"c_upozorneni"_s, warnings);
    caption(u"c_neovereno"_s, notChecked);
    caption(u"c_legenda"_s, legend);
    caption(u"c_zavaznost"_s, severity);
    caption(u"c_misto"_s, where);
    caption(u"c_nalez"_s, finding);
    caption(u"c_strana"_s, page);
    text(u"databaze"_s, result.database);
    text(u"server"_s, result.server);
    text(u"zkontrolovano"_s, result.checkedAt);
    text(u"trvani"_s, durationText(result.milliseconds, english));
    const auto number = [&r](const QString& name, int n) {
        // Bare digits are already a valid expression and stay a number for the template.
        r.setVariable(name, QString::number(n));
    };
    number(u"definic"_s, int(result.definitions.size()));
    number(u"s_chybami"_s, result.definitionsWithErrors());
    number(u"chyb"_s, result.count(Severity::Error));
    number(u"upozorneni"_s, result.count(Severity::Warning));
    number(u"neovereno"_s, result.count(Severity::NotChecked));
}

} // namespace

void writePdf(const CheckResult& result, const QString& path, bool english) {
    const QString templatePath = common::dataFile(templateName);
    // Tested before loading, so the error can name both the missing template and the report that
    // will not be made.
    if (!QFileInfo::exists(templatePath)) {
        common::Error error(u"Chybí šablona zprávy kontroly %1: soubor %2 nelze vytvořit."_s.arg(
                                templatePath, path),
                            common::Place::inFile(templatePath));
        // The error carries both wordings, whatever language the report itself was asked for in.
        error.setEnglish(u"The check report's template %1 is missing: the file %2 cannot be "
                         u"made."_s.arg(templatePath, path));
        throw error;
    }
    engine::Report r;
    r.loadFromFile(templatePath);
    engine::MemoryDataSource rows = findingRows(result, english);
    // The report receives only the address, so rows must outlive its use by r.
    r.setDataSource(dataSetName, &rows);
    setVariables(r, result, english);
    // Rows and variables must be set by now, as preparing builds the pages from them.
    r.prepare();

    engine::PdfOptions options;
    options.title = title.pick(english) + u" – "_s + result.database;
    options.subject = result.checkedAt;
    options.creator = u"prehledy"_s;
    try {
        // Only a failed write is reworded here, with the path added to the engine's reason; other
        // exceptions reach the caller unchanged.
        r.exportPdf(path, options);
    } catch (const engine::WriteError& error) {
        throw cannotWrite(path, error.reason());
    }
}

} // namespace check
