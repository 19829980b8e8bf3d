/*
 * Loads the main and, for a graph report, the graph template of a definition into the report
 * engine without printing, and turns what a run would trip over into findings. checkTemplates
 * fetches the bytes of each template and hands them to its own TemplateChecker. The checker first
 * gathers the fields, data sets and calls that objects and script name into two lists, then
 * compares the lists with the query's columns and the server's schema. Gathering must therefore
 * come before comparing. Findings are located as the column, or as "sesta:Memo1" or
 * "sesta:script:12" where an object or script line is known.
 */
#include "prehledy/check/template_check.h"

#include "prehledy/render/report_actions.h"

#include "common/site.h"
#include "engine/expr/error.h"
#include "engine/expr/expression.h"
#include "engine/expr/references.h"
#include "engine/graphics/chart.h"
#include "engine/graphics/objects.h"
#include "engine/pages/custom.h"
#include "engine/pages/text.h"
#include "engine/report.h"
#include "engine/script/script.h"
#include "engine/template/reader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace check {
namespace {

// The data set the host gives every template: the main query, or the graph query while the
// graph template is prepared.
const QString hostDataSet = u"frxDBDataset1"_s;
// The chart of the delivered graph template: the host names the first two columns X and Y.
const QString defaultChartName = u"AutoGraf"_s;

// One template of a definition as a run finds it.
struct TemplateSource {
    // Read from the definition and also the first part of each finding's place; checkData compares
    // it with "sesta_graf" to decide whether X and Y count as fields.
    QString column;      // "sesta", "sesta_graf"
    QString defaultName; // "vzor.fr3", "vzor_graf.fr3"
    // Points into the caller's QueryColumns, which must outlive the checker. The pointer itself
    // must be set, since checkData dereferences it without a test; an empty optional behind it
    // means the columns could not be learned.
    const std::optional<QStringList>* columns = nullptr;
    QString query; // the query whose columns it prints: "dotaz", "dotaz_graf"
};

// A field or data set named somewhere in the template, and where.
struct DataUse {
    // Kept as the template spells it; checkData trims it and compares it without regard to case.
    QString dataset;
    QString field; // empty: the data set alone (a band's DataSet)
    QString object;
};

// Checks one template, and is meant for a single run: uses_ and calls_ are only appended to, so a
// second run on the same instance would report the first template's uses again. It keeps
// references to the source, the context and the findings, which must live as long as it does.
class TemplateChecker {
public:
    TemplateChecker(const TemplateSource& source, CheckContext& context, Findings& findings)
        : source_(source), context_(context), findings_(findings) {}

    // False when the template does not load.
    // defaultPath: the delivered template read where the column is NULL; empty: the column's.
    bool run(const QByteArray& bytes, const QString& defaultPath, QStringList* objectNames) {
        // Everything below reads the template through references into this report, so it has to
        // stay alive until the end of run; what the checker keeps in its lists is copied out.
        engine::Report report;
        // The engine is given the folder of the delivered template, or an empty one when the bytes
        // come from the column. A template that does not load ends the check here, because no
        // later step has anything to read, and objectNames is then left untouched.
        try {
            report.loadFromData(bytes,
                                defaultPath.isEmpty() ? QString() : QFileInfo(defaultPath).path());
        } catch (const engine::TemplateError& error) {
            // Names the default path only when the column was NULL; otherwise the author would
            // look for the trouble in a column that holds nothing.
            const QString which = defaultPath.isEmpty() ? QString()
                                                        : tr(u" (%1 je NULL, výchozí šablona %2)"_s,
                                                             u" (%1 is NULL, default %2)"_s)
                                                              .arg(source_.column, defaultPath);
            findings_.error(kind::templateLoad, source_.column,
                            tr(u"Šablona se nenačte"_s, u"The template does not load"_s) + which +
                                u": "_s + error.wording(context_.english));
            return false;
        }
        const engine::Template& t = report.reportTemplate();
        // The reader goes on past what it cannot draw and lists it, so these are warnings and the
        // remaining checks still run.
        for (const QString& warning : report.readWarnings())
            findings_.warning(kind::templateObject, where(objectOfWarning(warning)),
                              tr(u"Nevykreslí se: "_s, u"Not drawn: "_s) + warning);
        checkCustomObjects(t);
        checkFonts(t, report.dialogs());
        // Null both when there is no script and when it cannot be used; checkHandlers tells the
        // two apart by the script text. The pointer leads into script_, so it is valid as long as
        // the checker.
        const engine::script::Script* script = compileScript(t);
        collectTemplateData(t);
        if (script)
            collectScriptData(*script);
        // The two lists are complete from here on: checkData reads uses_ and checkActions reads
        // calls_.
        checkHandlers(t, report.dialogs(), script);
        checkData(t);
        checkActions();
        if (objectNames)
            *objectNames = namesOf(t);
        // Findings made after loading do not change the result: a template with unknown fields
        // still counts as loaded.
        return true;
    }

private:
    QString tr(const QString& czech, const QString& english) const {
        return context_.tr(czech, english);
    }
    // With an empty object the place is the column alone, "sesta"; with Memo1 it is "sesta:Memo1".
    QString where(const QString& object) const {
        return object.isEmpty() ? source_.column : source_.column + u':' + object;
    }

    // The object an engine warning names ("Page1/MasterData1: TfrxFooView Foo1 ..."), if any.
    static QString objectOfWarning(const QString& warning) {
        // Only one of the two groups can match at a time and the other is empty, so joining them
        // gives the name. "Page1/MasterData1: TfrxFooView Foo1 ..." gives Foo1, and "control Edit1
        // (" gives Edit1. A warning of another shape gives an empty name and is placed at the
        // column.
        static const QRegularExpression named(
            uR"(\bTfrx\w+ (\w+)|\b(?:control|component) (\w+) \()"_s);
        const QRegularExpressionMatch m = named.match(warning);
        return m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
    }

    // Objects drawn by a registered handler (barcodes, charts): without one they are left out.
    void checkCustomObjects(const engine::Template& t) {
        // Relies on the handlers being registered already, which checkTemplates does first;
        // without that, each object of the Custom kind would be reported as not drawn.
        const auto check = [this](const engine::ReportObject& o) {
            if (o.kind == engine::ObjectKind::Custom && !engine::customObject(o.className))
                findings_.warning(kind::templateObject, where(o.name),
                                  tr(u"Nevykreslí se: %1 %2 (pro tuto třídu není kreslení)"_s,
                                     u"Not drawn: %1 %2 (no drawing for its class)"_s)
                                      .arg(o.className, o.name));
        };
        forEachObject(t, check);
    }

    // Visits each page's own objects first, then those of its bands, and calls f on a table before
    // its cells. Cells may hold tables themselves, hence the recursion; the lambda gets itself as
    // a parameter because a lambda cannot name itself. Dialog controls are not visited, so
    // checkHandlers walks them separately. The order also decides which object is the "first" one
    // in findings.
    template <typename F> static void forEachObject(const engine::Template& t, const F& f) {
        const auto each = [&f](const engine::ReportObject& o, const auto& self) -> void {
            f(o);
            if (o.tableCells)
                for (const engine::ReportObject& cell : *o.tableCells)
                    self(cell, self);
        };
        for (const engine::ReportPage& page : t.pages) {
            for (const engine::ReportObject& o : page.objects)
                each(o, each);
            for (const engine::Band& band : page.bands)
                for (const engine::ReportObject& o : band.objects)
                    each(o, each);
        }
    }

    // In the order of forEachObject, table cells included; names that occur twice or are empty are
    // kept as they are.
    static QStringList namesOf(const engine::Template& t) {
        QStringList names;
        forEachObject(t, [&names](const engine::ReportObject& o) { names << o.name; });
        return names;
    }

    // One finding per font that prints in a stand-in, at the first object naming it.
    void checkFonts(const engine::Template& t, const engine::dialog::Dialogs& dialogs) {
        QSet<QString> seen;
        // Takes the dialogs as well, so that a font used only by a dialog control is reported too.
        for (const engine::FontUse& use : engine::templateFonts(t, dialogs)) {
            if (use.font.isEmpty() || seen.contains(use.font))
                continue;
            // Marked before the engine is asked, so a font that is present is also looked up only
            // once.
            seen.insert(use.font);
            const engine::FontAnswer answer = engine::fontAnswer(use.font);
            if (answer.kind == engine::FontAnswer::StandIn)
                findings_.warning(
                    kind::templateFont, where(use.object),
                    tr(u"Písmo %1 není nainstalováno ani mapováno; místo něj se tiskne %2"_s,
                       u"Font %1 is neither installed nor mapped; %2 prints in its place"_s)
                        .arg(use.font, answer.family));
        }
    }

    const engine::script::Script* compileScript(const engine::Template& t) {
        // The language name is compared exactly, case included. An empty script is no finding, as
        // a template may do without one.
        if (t.scriptText.trimmed().isEmpty() || t.scriptLanguage != u"PascalScript")
            return nullptr; // another language is among the engine's warnings
        try {
            // Stored in the member and not in a local, because the caller goes on using the
            // returned pointer.
            script_ = engine::script::Script::compile(t.scriptText);
            return &*script_;
        } catch (const engine::expr::Error& error) {
            // A line of 0 or less means the error has no known position: the place is then
            // "sesta:script", otherwise for example "sesta:script:12".
            const QString line = error.line() > 0 ? QString::number(error.line()) : QString();
            findings_.error(kind::templateScript,
                            where(line.isEmpty() ? u"script"_s : u"script:"_s + line),
                            tr(u"Skript šablony se nepřeloží: "_s,
                               u"The template's script does not compile: "_s) +
                                error.message());
            return nullptr;
        }
    }

    // Files all references of one expression under the object that holds it. Script references do
    // not come through here, since each of them needs its own line as the place.
    void note(const engine::expr::References& refs, const QString& object) {
        for (const engine::expr::FieldUse& f : refs.fields)
            uses_.append({f.dataset, f.field, object});
        for (const engine::expr::CallUse& c : refs.calls)
            calls_.append({c, object});
    }

    // An expression that does not compile prints as nothing (or, as a condition, never
    // holds); the report goes on.
    void badExpression(const QString& object, const engine::expr::Error& error) {
        findings_.warning(kind::templateObject, where(object),
                          tr(u"Výraz v %1 se nepřeloží a nevyhodnotí se: "_s,
                             u"An expression in %1 does not compile and is not evaluated: "_s)
                                  .arg(object) +
                              error.message());
    }

    // An expression of a property ("Condition", "Filter"...).
    void noteExpression(const QString& text, const QString& object, bool warn = true) {
        // An unset property is no expression; compiling it would only produce a false warning.
        if (text.trimmed().isEmpty())
            return;
        try {
            // Compiling comes before noting, so an expression that fails leaves nothing in the
            // lists.
            note(engine::expr::referencesOf(engine::expr::Expression::compile(text)), object);
        } catch (const engine::expr::Error& error) {
            // Silent for template variables, whose value may be plain text and so need not
            // compile; when it does compile, its fields are still checked.
            if (warn)
                badExpression(object, error);
        }
    }

    void noteMemo(const engine::ReportObject& o) {
        // With expressions switched off the text prints as it stands, so brackets in it name no
        // fields.
        if (!o.allowExpressions || o.text.isEmpty())
            return;
        QString open = u"["_s, close = u"]"_s;
        // The property holds both marks in one string: "<%,%>" gives "<%" and "%>". Anything that
        // does not split into exactly two non-empty parts, such as an empty property, leaves the
        // usual square brackets.
        const QStringList delimiters = o.exprDelimiters.split(u',');
        if (delimiters.size() == 2 && !delimiters[0].isEmpty() && !delimiters[1].isEmpty()) {
            open = delimiters[0];
            close = delimiters[1];
        }
        using engine::expr::MemoText;
        try {
            note(engine::expr::referencesOf(MemoText::compile(o.text, open, close)), o.name);
        } catch (const engine::expr::Error& error) {
            // The other parts print: what they name counts.
            badExpression(o.name, error);
            // The first compile threw before anything was noted, so this second one adds no
            // duplicates. With Keep, a memo such as "[a b c] [frxDBDataset1."cena"]" still has its
            // good part checked. A second failure is swallowed because the memo has already been
            // reported.
            try {
                note(engine::expr::referencesOf(
                         MemoText::compile(o.text, open, close, MemoText::BadExpressions::Keep)),
                     o.name);
            } catch (const engine::expr::Error&) {
            }
        }
    }

    // The data set and the label and value fields of each series of a chart.
    void noteChart(const QString& propData, const QString& object) {
        // The chart's settings are one packed property, so the series have to be parsed out of it
        // before their fields can be compared with the query.
        for (const engine::graphics::SeriesDefinition& series :
             engine::graphics::parseChartPropData(propData).series) {
            // A series with fixed values, or one tied to no data set, reads nothing from the
            // query.
            if (series.fixedData || series.dataSetName.isEmpty())
                continue;
            // The data set is noted without a field first, so an unknown one is reported even when
            // the series sets neither field.
            uses_.append({series.dataSetName, {}, object});
            for (const QString& source : {series.xField, series.yField})
                if (!source.trimmed().isEmpty())
                    uses_.append(
                        {series.dataSetName, engine::graphics::sourceField(source), object});
        }
    }

    void noteObject(const engine::ReportObject& o) {
        // An object tied to a data set but to no field gives an entry with an empty field, and
        // checkData then tests only the data set.
        if (!o.dataSetName.isEmpty())
            uses_.append({o.dataSetName, o.dataField, o.name});
        if (o.kind == engine::ObjectKind::Memo || o.kind == engine::ObjectKind::SysMemo)
            noteMemo(o);
        for (const engine::Highlight& h : o.highlights)
            noteExpression(h.condition, o.name);
        if (o.kind == engine::ObjectKind::CheckBox)
            noteExpression(o.expression, o.name);
        // Properties of this kind arrive as plain key and value pairs, so the ones that name data
        // are picked out by key. PropData is parsed only for the chart class, as its content
        // depends on the class.
        if (o.kind == engine::ObjectKind::Custom)
            for (const auto& [key, value] : o.attributes) {
                if (key == u"Expression")
                    noteExpression(value, o.name);
                else if (key == u"PropData" && o.className == u"TfrxChartView")
                    noteChart(value, o.name);
            }
        // The row, column and cell fields are bare names; they can be checked only through the
        // data set of the cross-tab object itself, so without one they are skipped.
        if (o.cross)
            for (const QStringList* fields :
                 {&o.cross->rowFields, &o.cross->columnFields, &o.cross->cellFields})
                for (const QString& field : *fields)
                    if (!o.dataSetName.isEmpty())
                        uses_.append({o.dataSetName, field.trimmed(), o.name});
    }

    // Fills uses_ in a fixed order: variables, then each page with its bands, then the objects.
    // Script uses follow later, so an unknown data set is placed at a template object rather than
    // a script line when both name it.
    void collectTemplateData(const engine::Template& t) {
        // Categories are only headings in the variable list and have no value to compile.
        for (const engine::VariableDef& v : t.variables)
            if (!v.category)
                noteExpression(v.value, v.name, false); // a plain text the host replaces
        for (const engine::ReportPage& page : t.pages) {
            if (!page.dataSetName.isEmpty())
                uses_.append({page.dataSetName, {}, page.name});
            for (const engine::Band& band : page.bands) {
                if (!band.dataSetName.isEmpty())
                    uses_.append({band.dataSetName, {}, band.name});
                noteExpression(band.condition, band.name);
                noteExpression(band.filter, band.name);
            }
        }
        forEachObject(t, [this](const engine::ReportObject& o) { noteObject(o); });
    }

    // Each use is placed by its own line, "script:12", since the script as a whole would be too
    // coarse to find a wrong field in.
    void collectScriptData(const engine::script::Script& script) {
        const engine::expr::References refs = script.references();
        for (const engine::expr::FieldUse& f : refs.fields)
            uses_.append(
                {f.dataset, f.field, u"script:"_s + QString::number(script.lineOf(f.position))});
        for (const engine::expr::CallUse& c : refs.calls)
            calls_.append({c, u"script:"_s + QString::number(script.lineOf(c.position))});
    }

    // Event handlers the template names that its script does not define: the engine lists them
    // and runs nothing in their place.
    void checkHandlers(const engine::Template& t, const engine::dialog::Dialogs& dialogs,
                       const engine::script::Script* script) {
        // With a script that was not compiled there is no list of routines, and each handler would
        // look missing. A template with no script text passes on, and there each handler it names
        // is reported.
        if (!script && !t.scriptText.trimmed().isEmpty())
            return; // the script did not compile (or is not run): found above
        // Holds upper-cased names because Pascal names ignore case: Memo1OnBeforePrint and
        // MEMO1ONBEFOREPRINT are one routine and give one warning, at the first place naming it.
        QSet<QString> told;
        const auto handler = [&](const QString& name, const QString& object) {
            if (name.isEmpty() || (script && script->hasRoutine(name)) ||
                told.contains(name.toUpper()))
                return;
            told.insert(name.toUpper());
            findings_.warning(kind::templateScript, where(object),
                              tr(u"Obsluha události %1 není ve skriptu šablony"_s,
                                 u"The event handler %1 is not in the template's script"_s)
                                  .arg(name));
        };
        // Handlers of the report belong to no object, so their finding is placed at the column
        // alone.
        handler(t.onStartReport, {});
        handler(t.onStopReport, {});
        for (const engine::ReportPage& page : t.pages) {
            handler(page.onBeforePrint, page.name);
            handler(page.onAfterPrint, page.name);
            for (const engine::Band& band : page.bands) {
                handler(band.onBeforePrint, band.name);
                handler(band.onAfterPrint, band.name);
                handler(band.onAfterData, band.name);
            }
        }
        forEachObject(t, [&](const engine::ReportObject& o) {
            handler(o.onBeforePrint, o.name);
            handler(o.onAfterPrint, o.name);
            handler(o.onAfterData, o.name);
        });
        // Dialog pages keep their events as pairs of event and handler name; only the handler name
        // matters here.
        for (const engine::dialog::DialogPage& page : dialogs.pages) {
            for (const auto& [event, name] : page.events)
                handler(name, page.name);
            for (const engine::dialog::Control& c : page.controls)
                for (const auto& [event, name] : c.events)
                    handler(name, c.name);
        }
    }

    // The data sets the host gives, by upper-cased name: its own and the names the template's
    // data set list gives it.
    QSet<QString> knownDataSets(const engine::Template& t) const {
        // Starts from the one data set the host supplies.
        QSet<QString> known{hostDataSet.toUpper()};
        // One matching name makes both names of the entry known. With an entry pairing
        // frxDBDataset1 and Prodej, a field may be written with either; an entry where neither
        // name is known adds nothing, so its uses are reported as unknown data sets.
        for (const engine::DatasetRef& d : t.datasets)
            if (known.contains(d.dataSet.toUpper()) || known.contains(d.dataSetName.toUpper())) {
                known.insert(d.dataSet.toUpper());
                known.insert(d.dataSetName.toUpper());
            }
        return known;
    }

    // Compares the gathered uses with the host's data set and the query's columns. Unknown data
    // sets are reported even when the columns are not known; fields need the columns.
    void checkData(const engine::Template& t) {
        const QSet<QString> known = knownDataSets(t);
        const std::optional<QStringList>& columns = *source_.columns;
        QSet<QString> fields;
        if (columns) {
            for (const QString& c : *columns)
                fields.insert(c.toUpper());
            bool chart = false;
            forEachObject(t, [&chart](const engine::ReportObject& o) {
                chart = chart || o.name.compare(defaultChartName, Qt::CaseInsensitive) == 0;
            });
            // The two extra names count only in the graph template and only when it contains an
            // object named AutoGraf. They are added beside the query's own column names, which
            // remain valid.
            if (chart && source_.column == u"sesta_graf") {
                fields.insert(u"X"_s);
                fields.insert(u"Y"_s);
            }
        }
        QSet<QString> told;
        bool unchecked = false;
        // An unknown data set once, at the first object naming it, with the others listed.
        QStringList unknown;
        QHash<QString, QStringList> unknownObjects;
        for (const DataUse& use : uses_) {
            const QString dataset = use.dataset.trimmed();
            if (!known.contains(dataset.toUpper())) {
                // operator[] creates an empty list on first sight, and that is how a new data set
                // is recognised: unknown keeps the first spelling and the order of appearance, the
                // hash collects the objects under the upper-cased name.
                QStringList& objects = unknownObjects[dataset.toUpper()];
                if (objects.isEmpty())
                    unknown << dataset;
                if (!objects.contains(use.object))
                    objects << use.object;
                continue;
            }
            if (use.field.isEmpty())
                continue;
            // Remembered and told once after the loop, so a template with a hundred fields gives
            // one finding and not a hundred.
            if (!columns) {
                unchecked = true;
                continue;
            }
            // A field is reported once per object: the same wrong field in Memo1 and Memo2 gives
            // two findings, twice in Memo1 gives one. The data set is left out of the key, because
            // all known names lead to the same columns.
            if (fields.contains(use.field.toUpper()) ||
                told.contains(use.field.toUpper() + u':' + use.object))
                continue;
            told.insert(use.field.toUpper() + u':' + use.object);
            findings_.error(kind::templateData, where(use.object),
                            tr(u"Pole %1.\"%2\" v %3 není sloupcem dotazu %4"_s,
                               u"Field %1.\"%2\" in %3 is not a column of the query %4"_s)
                                .arg(dataset, use.field, use.object, source_.query));
        }
        for (const QString& dataset : unknown) {
            // Never empty, since a data set enters unknown together with its first object; front()
            // below depends on that.
            const QStringList& objects = unknownObjects.value(dataset.toUpper());
            // Keeps the message short: with 7 objects it lists five and adds " and 2 more".
            constexpr int listed = 5;
            QString in = objects.mid(0, listed).join(u", "_s);
            if (objects.size() > listed)
                in += tr(u" a %1 dalších"_s, u" and %1 more"_s).arg(objects.size() - listed);
            findings_.error(kind::templateData, where(objects.front()),
                            tr(u"Datová sada %1 (v %2) neexistuje: program dává jen %3"_s,
                               u"Data set %1 (in %2) does not exist: the program gives only %3"_s)
                                .arg(dataset, in, hostDataSet));
        }
        if (unchecked)
            findings_.notChecked(kind::templateData, source_.column,
                                 tr(u"Pole šablony nelze ověřit: sloupce dotazu %1 nejsou známy "
                                    u"bez jeho spuštění"_s,
                                    u"The template's fields cannot be verified: the columns of "
                                    u"the query %1 are not known without running it"_s)
                                     .arg(source_.query));
    }

    // Zapis and Test with a constant action definition: its table and columns exist.
    void checkActions() {
        for (const auto& [call, object] : calls_) {
            // Script and expression calls ignore case, so zapis matches as well; the messages keep
            // the author's spelling.
            const QString name = call.name.toUpper();
            if (name != u"ZAPIS" && name != u"TEST")
                continue;
            if (call.arguments.empty())
                continue; // a call without arguments is the script's own error
            const std::optional<engine::expr::Value>& first = call.arguments.front();
            // An argument without a value here is not a constant, and a constant that is not a
            // string cannot be taken apart as a definition; both are listed as not checked instead
            // of as errors.
            if (!first || first->type() != engine::expr::ValueType::String) {
                findings_.notChecked(
                    kind::templateAction, where(object),
                    tr(u"%1: definice akce se počítá až při tisku, nelze ji ověřit"_s,
                       u"%1: the action definition is computed while printing and cannot be "
                       u"verified"_s)
                        .arg(call.name));
                continue;
            }
            checkAction(call.name, first->stringValue(), object);
        }
    }

    // Splits the text with the same parser as the report's actions, then looks its table and
    // columns up in the schema. A missing table ends the check, as there is nothing to look the
    // columns up in; after that the columns and the type are tested independently, so one action
    // can give several findings.
    void checkAction(const QString& function, const QString& text, const QString& object) {
        const prehledy::render::ActionDefinition a = prehledy::render::parseAction(text);
        const QString table = a.table.trimmed();
        const auto missing = [&](const QString& what) {
            findings_.error(kind::templateAction, where(object),
                            u"%1('%2'): "_s.arg(function, text) + what);
        };
        if (table.isEmpty()) {
            missing(tr(u"chybí tabulka"_s, u"the table is missing"_s));
            return;
        }
        // When the name differs from an existing table only in case, the message names that table,
        // because on a case-sensitive server the two are different.
        if (!context_.schema.hasTable(table)) {
            const QString variant = context_.schema.caseVariant(table);
            missing(tr(u"tabulka %1 neexistuje"_s, u"the table %1 does not exist"_s).arg(table) +
                    (variant.isEmpty()
                         ? QString()
                         : tr(u" (existuje %1: na serveru záleží na velikosti "
                              u"písmen)"_s,
                              u" (%1 exists: the server's names are case-sensitive)"_s)
                               .arg(variant)));
            return;
        }
        // Used for both columns; the two words passed in only tell the messages apart.
        const auto column = [&](const QString& name, const QString& czech, const QString& english) {
            if (name.trimmed().isEmpty())
                missing(tr(u"chybí %1"_s, u"the %1 is missing"_s).arg(tr(czech, english)));
            else if (!context_.schema.hasColumn(table, name.trimmed()))
                missing(tr(u"%1 %2 v tabulce %3 neexistuje"_s,
                           u"the %1 %2 does not exist in the table %3"_s)
                            .arg(tr(czech, english), name.trimmed(), table));
        };
        column(a.column, u"sloupec"_s, u"column"_s);
        column(a.keyColumn, u"klíčový sloupec"_s, u"key column"_s);
        const QString type = a.type.trimmed();
        // Compared exactly after trimming, so "an" is reported too. Only a warning, since the
        // table and columns may still be right; an empty type is shown as "" to keep the message
        // readable.
        if (type != u"AN" && type != u"ID" && type != u"DA" && type != u"DT")
            findings_.warning(kind::templateAction, where(object),
                              u"%1('%2'): "_s.arg(function, text) +
                                  tr(u"typ %1 není AN, ID, DA ani DT: sloupec se nikdy nebere "
                                     u"jako nastavený a Zapis zapíše prázdný text"_s,
                                     u"the type %1 is not AN, ID, DA or DT: the column never "
                                     u"counts as set and Zapis writes an empty text"_s)
                                      .arg(type.isEmpty() ? u"\"\""_s : type));
    }

    const TemplateSource& source_;
    CheckContext& context_;
    Findings& findings_;
    // Owns the compiled script behind the pointer that compileScript returns; it must not be reset
    // while run still uses that pointer.
    std::optional<engine::script::Script> script_;
    QList<DataUse> uses_;
    QList<std::pair<engine::expr::CallUse, QString>> calls_;
};

// The template of a definition as a run writes it into the report folder: the column's bytes,
// or the delivered default template where the column is NULL. Nullopt (with a finding) when
// the default is missing or cannot be read.
std::optional<QByteArray> templateBytes(const Definition& definition, const TemplateSource& source,
                                        CheckContext& context, Findings& findings,
                                        QString* defaultPath) {
    // Only NULL selects the default. An empty value that is not NULL is returned as it is and left
    // to the loader.
    if (!definition.isNull(source.column))
        return definition.bytes(source.column);
    const QString path = common::dataFile(source.defaultName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        findings.error(kind::templateLoad, source.column,
                       context
                           .tr(u"%1 je NULL a výchozí šablona %2 chybí"_s,
                               u"%1 is NULL and the default template %2 is missing"_s)
                           .arg(source.column, path));
        return std::nullopt;
    }
    *defaultPath = path;
    return file.readAll();
}

} // namespace

// Checks the main template always and the graph template only for a graph report. The returned
// facts describe the main template alone.
TemplateFacts checkTemplates(const Definition& definition, const QueryColumns& columns,
                             CheckContext& context, Findings& findings) {
    // The run registers the barcodes and charts before it loads a template.
    static const bool registered = (engine::graphics::registerObjects(), true);
    (void)registered;
    // When no bytes are found, loaded and objectNames keep their initial values; the finding has
    // then already been made by templateBytes.
    TemplateFacts facts;
    const TemplateSource main{u"sesta"_s, u"vzor.fr3"_s, &columns.main, u"dotaz"_s};
    QString defaultPath;
    if (const std::optional<QByteArray> bytes =
            templateBytes(definition, main, context, findings, &defaultPath))
        facts.loaded =
            TemplateChecker(main, context, findings).run(*bytes, defaultPath, &facts.objectNames);
    if (isGraphReport(definition)) {
        const TemplateSource graph{u"sesta_graf"_s, u"vzor_graf.fr3"_s, &columns.graph,
                                   u"dotaz_graf"_s};
        // templateBytes sets the path only when it reads a default. Without clearing it, a graph
        // template from its column would take over the main template's path and be reported as a
        // default.
        defaultPath.clear();
        if (const std::optional<QByteArray> bytes =
                templateBytes(definition, graph, context, findings, &defaultPath))
            TemplateChecker(graph, context, findings).run(*bytes, defaultPath, nullptr);
    }
    return facts;
}

} // namespace check
