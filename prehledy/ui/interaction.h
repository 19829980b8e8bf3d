#pragma once
// How the program asks the person in front of it. The run driver and start-up talk to the
// person only through this interface: the desktop implementation shows Qt dialogs, the web
// mode one answers without anybody (and logs what it would have shown), tests script it.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

namespace db {
class Connection;
class Query;
} // namespace db

namespace engine::dialog {
class DialogHost;
} // namespace engine::dialog

namespace params {
class ParameterEntries;
struct ParameterDialogOptions;
} // namespace params

namespace prehledy {

using namespace Qt::StringLiterals;

enum class MessageIcon { Information, Stop, Warning };

struct InputRequest {
    QString caption;
    QString prompt;
    QString value;         // initial text
    bool password = false; // typed characters shown as '*'
    QString okButton = u"OK"_s;
    QString cancelButton = u"storno"_s;
};

struct QuestionRequest {
    QString text;
    QString caption;
    QString acceptButton;
    QString rejectButton;
    bool stopIcon = false; // the stop icon instead of the question mark
};

// The value editor for one value clicked in the preview.
struct ValueEditRequest {
    QChar type = u'T';    // 'T' text, 'N' number, 'D' date, 'V' value from an option list
    QString optionSource; // 'V': "table,order column,result column"
    QString value;        // the current value
    QRect place;          // left, top and width on the screen (height: the editor's own)
    // The option list's connection (the main connection); not owned.
    db::Connection* connection = nullptr;
};

// The report designer over one template file, with the run's data: the open queries the
// template reads, by the names it gives them ("frxDBDataset1"), and the report variables the
// run sets, so that the designer lists the fields and its preview shows the run's rows.
struct DesignRequest {
    QString templatePath;
    QList<std::pair<QString, db::Query*>> queries; // not owned; open while the designer is
    QList<std::pair<QString, QString>> variables;  // name, expression
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // A modal notice or error with one button ("OK" unless another text is given). Texts use
    // "\r" for a line break.
    virtual void message(const QString& text, const QString& caption, MessageIcon icon,
                         const QString& button = u"OK"_s) = 0;

    // A question with two buttons; true for the accept button.
    virtual bool question(const QuestionRequest& request) = 0;

    // An input box; no value when it is cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;

    // The parameter dialog of a run (the validation loop included); false for "storno".
    virtual bool parameterDialog(params::ParameterEntries& entries,
                                 const params::ParameterDialogOptions& options) = 0;

    // The record selection over the open rows of query: the marked rows as record numbers
    // (from 1, ascending; empty when none is marked), or no value for "storno". The query's
    // current row may move.
    virtual std::optional<QList<qint64>> selectRecords(db::Query& query) = 0;

    // The value editor; the value taken, or no value when it is cancelled.
    virtual std::optional<QString> editValue(const ValueEditRequest& request) = 0;

    // Opens a file with the desktop's default application; false when that failed.
    virtual bool openFile(const QString& path) = 0;

    // The report designer, modal, over the request's template file; true when the designer
    // saved the file.
    virtual bool designTemplate(const DesignRequest& request) = 0;

    // Who shows the dialog pages of report templates before a report is prepared; nullptr
    // (the default): nobody, the controls keep the values stored in the template.
    virtual engine::dialog::DialogHost* reportDialogs() { return nullptr; }

    // False when nobody can answer (web mode): prompts are then refused.
    virtual bool attended() const = 0;

    // The named skin of the host for message boxes and input boxes (empty: the default look).
    // Where nothing is shown it is of no use and ignored.
    virtual void setSkin(const QString& skin) { (void)skin; }
};

} // namespace prehledy
