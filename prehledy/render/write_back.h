#pragma once
// Editing values in the preview: the record key the host gives the template for an editable
// memo (the report's value handler), and the click on an editable memo of a modal preview that
// opens the value editor and writes the edited value into the row the memo shows.

#include <QString>
#include <QStringList>

namespace engine {
class Report;
namespace expr {
class Value;
}
namespace preview {
struct ClickEvent;
}
} // namespace engine

namespace prehledy {
class Session;
}

namespace prehledy::render {

// A number typed for type 'N' in the form the database takes ("1 234,50" -> "1234.5"): blanks
// dropped, the decimal comma or point read; a text that is no number stays as it is.
QString numberForDatabase(const QString& typed);

class WriteBack {
public:
    // session: the main connection, the main query and the person (not owned).
    explicit WriteBack(Session& session) : s_(session) {}

    // The lines of "editace.dat" of the run whose preview this is.
    void setEditingList(const QStringList& lines) { lines_ = lines; }
    const QStringList& editingList() const { return lines_; }
    bool editing() const;

    // The value handler: while the report variable proindex names an editable memo
    // ("Memo" + field 1 of a line with a key field), every value asked of the host is the
    // key field of the main query's current row. False: left to the engine.
    bool recordKey(const engine::Report& report, engine::expr::Value& out) const;

    // The click handler: a memo with a Tag above 0 opens the value editor below the mouse; a
    // value taken is written (when the line names a table) and shown on the page (modified).
    // Database errors are shown to the person; the page then stays as it was.
    void click(engine::preview::ClickEvent& event);

private:
    Session& s_;
    QStringList lines_;
};

} // namespace prehledy::render
