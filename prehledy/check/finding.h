#pragma once
// What the catalogue check found: per report definition a list of findings, each with its
// kind (a stable name for programs), its severity, where it was found and a text for people.

#include <QList>
#include <QString>

namespace check {

using namespace Qt::StringLiterals;

enum class Severity {
    Error,      // the run fails or gives a wrong result
    Warning,    // the run works, but not as it did on the old installation (a stand-in font,
                // an object not drawn)
    NotChecked, // could not be verified without running it (a statement the server cannot
                // prepare, a table a script makes first)
};

// "error", "warning", "not_checked".
QString severityName(Severity severity);

// The kinds of findings: the names programs read in the JSON report.
namespace kind {
inline const QString templateLoad = u"template_load"_s;     // the template does not load
inline const QString templateScript = u"template_script"_s; // its script does not compile
inline const QString templateObject = u"template_object"_s; // the engine does not draw it
inline const QString templateFont = u"template_font"_s;     // a font neither present nor mapped
inline const QString templateData = u"template_data"_s;     // a data set or field no query makes
inline const QString templateAction =
    u"template_action"_s;                                 // Zapis/Test names a missing table/column
inline const QString parameterLine = u"parameter_line"_s; // a parameter line does not parse
inline const QString optionSource = u"option_source"_s;   // a list's table or column is missing
inline const QString initialValue = u"initial_value"_s;   // an initial value does not fit its line
inline const QString generatedList = u"generated_list"_s; // %rok|N% / %sezona|N% does not expand
inline const QString sqlStatement = u"sql_statement"_s;   // the server's parser refuses it
inline const QString sqlObject = u"sql_object"_s;         // a table or column read is missing
inline const QString remoteCopy = u"remote_copy"_s;       // connect_sql / its second server
inline const QString editingLine = u"editing_line"_s;     // editace names a missing object
inline const QString outputPath = u"output_path"_s;       // unmapped or not writable
inline const QString xmlPlaceholder = u"xml_placeholder"_s; // matches no column of its table
inline const QString definition = u"definition"_s;          // the row itself (a column missing)
} // namespace kind

struct Finding {
    QString kind; // one of check::kind
    Severity severity = Severity::Error;
    QString where; // the column and the line, statement or object: "dotaz:2", "sesta:Memo12"
    QString text;  // for people, in the program's language (Czech, English under /aj)
};

struct DefinitionResult {
    qint64 id = 0;
    QString title;
    QList<Finding> findings;

    bool hasError() const;
    int count(Severity severity) const;
};

struct CheckResult {
    QString database;  // the catalogue's database
    QString server;    // the server's version text
    QString checkedAt; // "2027-01-05 10:30:00" (local time)
    qint64 milliseconds = 0;
    QList<DefinitionResult> definitions;

    int definitionsWithErrors() const;
    int count(Severity severity) const;
    // 0: no definition has an error; 1: at least one has.
    int exitCode() const { return definitionsWithErrors() > 0 ? 1 : 0; }
};

// Collects the findings of one definition; every check appends through it.
class Findings {
public:
    explicit Findings(QList<Finding>& into) : into_(into) {}
    void add(const QString& kind, Severity severity, const QString& where, const QString& text) {
        into_.append(Finding{kind, severity, where, text});
    }
    void error(const QString& kind, const QString& where, const QString& text) {
        add(kind, Severity::Error, where, text);
    }
    void warning(const QString& kind, const QString& where, const QString& text) {
        add(kind, Severity::Warning, where, text);
    }
    void notChecked(const QString& kind, const QString& where, const QString& text) {
        add(kind, Severity::NotChecked, where, text);
    }
    const QList<Finding>& all() const { return into_; }

private:
    QList<Finding>& into_;
};

} // namespace check
