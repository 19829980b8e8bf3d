#pragma once
// The state of one report run, filled by the run driver stage by stage and read by the later
// stages (rendering, record selection, the exports).

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Query;
}
namespace params {
class ParameterEntries;
}

namespace prehledy {

// A parameter as the XML export fills it in: its key, its type letter ("S", "N", "L", "D", ...)
// and the text of its value field (for "D" the date field, "dd.MM.yyyy").
struct ExportParameter {
    QString key;
    QString type;
    QString text;
};

struct RunContext {
    int definition_id = 0;      // id of the report definition; 0 in folder mode
    QString report_title;       // titul; output_name in web mode
    QString report_caption;     // titul + " (" + id + ")"; the template variable titul
    QString report_folder_name; // report_title trimmed; the chosen folder in folder mode
    QString report_folder;      // program folder + report_folder_name + '/'
    // The definition's "A"/"N" switches, read once when the definition is loaded
    // (readRunSwitches); the defaults are those of folder mode.
    bool generate_xls = true;      // generovat_xls is "A"
    bool record_selection = false; // vyber is "A" in any case
    bool graph = false;            // graf is anything but "N"
    bool generate_xml = false;     // xml_generace is "A"
    QString xml_path;
    QString xml_table;
    QString xls_path;
    QString pdf_path;
    QString run_log_exempt_pcs; // nesledovat_pc

    QStringList parameter_definitions; // lines of "param.dat"
    // The entries of the parameter dialog; readable until the run ends (the XML stage).
    std::shared_ptr<params::ParameterEntries> parameter_entries;
    // The parameters' values, taken from parameter_entries before the XML stage.
    QList<ExportParameter> export_parameters;
    QStringList remembered_values;
    QString condition_summary; // the template variable podtitul

    db::Query* main_query = nullptr; // owned by the controller; reused by the next run
    QString main_table;              // first table of the main query's SQL
    bool empty_result = false;
    QString main_sql_text; // SQL of main_query at the hand-off to rendering
};

} // namespace prehledy
