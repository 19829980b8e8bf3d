#pragma once
// The report script functions Zapis(akce, akce_id) and Test(akce, akce_id): a template toggles
// or stamps one column of one row after asking the person (Zapis), or asks whether it is set
// (Test). The action definition "akce" has six fields split at ';': table, column, type code
// ("AN" yes/no flag, "ID" stamp, "DA" date, "DT" date and time), key column, the question when
// the column is not set, the question when it is set. "akce_id" is the row's key.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

#include <span>

namespace engine::expr {
class Value;
}

namespace prehledy {
class Session;
}

namespace prehledy::render {

struct ActionDefinition {
    QString table;
    QString column;
    QString type;
    QString keyColumn;
    QString questionUnset;
    QString questionSet;
};

ActionDefinition parseAction(const QString& text);

// Whether the column is set and what Zapis writes instead: a null QString is SQL NULL.
struct ActionState {
    bool set = false;
    QString newValue;
};

// By the type code, of the column's current value (a null QString for NULL). stampPrefix is
// centre + pc_number for "ID"; now the current time.
ActionState actionState(const QString& type, const QString& current, const QString& stampPrefix,
                        const QDateTime& now);

// The key as a whole number in decimal, or no value when it is not one.
std::optional<QString> wholeNumber(const QString& text);

class ReportActions {
public:
    // session: the main connection, the person, the host profile (not owned).
    explicit ReportActions(Session& session) : s_(session) {}

    // Asks the question of the action and on "pokračovat" writes the new value; true when the
    // person confirmed and a row was updated. A definition without table, column or key
    // column, or a key that is not a whole number, is shown to the person and changes nothing.
    bool zapis(const QString& action, const QString& key);
    // Whether the column of the row is set; no question, no change.
    bool test(const QString& action, const QString& key);

    // The report's function handler: "ZAPIS" and "TEST" with two arguments; other names Null.
    engine::expr::Value call(const QString& upperName, std::span<const engine::expr::Value> args);

    // The time the stamps take (tests fix it); invalid: the current time.
    void setNow(const QDateTime& now) { now_ = now; }

private:
    struct Read {
        ActionDefinition action;
        QString key;
        ActionState state;
    };
    std::optional<Read> read(const QString& action, const QString& key);
    void tell(const QString& text);

    Session& s_;
    QDateTime now_;
};

} // namespace prehledy::render
