/*
 * Checks the parameter part of a definition: the parameter lines themselves and the texts that
 * refer to them by key. The parameter lines are read first into a list, with generated lists
 * expanded, and the later steps look their keys up in it, so nothing else may run before that.
 * Tables behind option lists go through an ObjectLookup; row counts and the keys of linked
 * definitions are asked from the database. Problems become findings with the column and line where
 * they occur, and the check goes on with the next line.
 */
#include "prehledy/check/param_check.h"

#include "prehledy/check/object_lookup.h"

#include "prehledy/params/conditions.h"
#include "prehledy/params/entries.h"
#include "prehledy/params/param_error.h"
#include "prehledy/params/param_language.h"

#include "common/codec.h"
#include "common/text.h"
#include "db/error.h"
#include "db/query.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace check {

namespace {

using common::field;
using common::fieldCount;
using params::ParameterDefinition;
using params::ParamType;

// Turns an index from 0 into a line number from 1: index 1 of "param" gives "param:2". Callers
// pass the index among all lines, skipped ones included, so the number matches the text a person
// edits.
QString where(const QString& column, int index) {
    return column + u':' + QString::number(index + 1);
}

// One parameter line as the run reads it (generated lists expanded).
struct Parameter {
    ParameterDefinition definition;
    QString where;
};

// Lives for one definition and one run(). The steps share the list of parameters and the lookup,
// and they report through the same Findings.
class ParameterCheck {
public:
    ParameterCheck(const Definition& definition, CheckContext& context, Findings& findings)
        : definition_(definition), context_(context), findings_(findings),
          // The dialog is built after uvod; pripr may make a table the lists read on later runs.
          lookup_(context, definition, {u"uvod"_s, u"pripr"_s}) {}

    // The steps after readParameters() do not depend on one another; their order only decides the
    // order of the findings in the report.
    void run() {
        readParameters();
        checkInitialValues();
        checkOptionalLines();
        checkLockedLines();
        checkAllowedLines();
        checkLinks();
    }

private:
    QString tr(const QString& czech, const QString& english) const {
        return context_.tr(czech, english);
    }

    // Compares keys exactly, with letter case and blanks, and returns the first match, so a
    // duplicate key leads to the earlier parameter. The pointer leads into parameters_ and is
    // valid only until the list grows.
    const Parameter* parameter(const QString& key) const {
        for (const Parameter& p : parameters_)
            if (p.definition.key == key)
                return &p;
        return nullptr;
    }

    // Ends without a full stop because the callers append the consequence themselves.
    QString unknownKey(const QString& key) const {
        return tr(u"Parametr s klíčem „%1“ neexistuje"_s,
                  u"There is no parameter with the key \"%1\""_s)
            .arg(key);
    }

    void readParameters() {
        const QStringList lines = definition_.lines(u"param"_s);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& raw = lines.at(i);
            if (raw.isEmpty())
                continue; // the run skips empty lines
            const QString at = where(u"param"_s, i);
            QString line = raw;
            // Taken from the raw line because the expansion replaces the marker, and the warning
            // below has to quote what the definition says.
            const QString rawSource = field(raw, 3, u';');
            const bool generated =
                rawSource.contains(u"%rok|"_s) || rawSource.contains(u"%sezona|"_s);
            bool expanded = true;
            // Expanding here gives the later checks the entries the dialog will show, so a
            // position in iniho is compared with the real list and not with the marker.
            if (generated) {
                try {
                    // The season kind changes the entries, never their number.
                    line = params::expandGeneratedLists({raw}, context_.today,
                                                        params::SeasonKind::HalfYear)
                               .constFirst();
                } catch (const params::ParameterError& error) {
                    // The line stays as written and is still parsed below. Its key thus remains
                    // known, and the other columns that name it do not each add a finding about a
                    // missing parameter.
                    expanded = false;
                    findings_.error(kind::generatedList, at,
                                    tr(u"Generovaný seznam nelze rozvinout: %1; běh skončí "
                                       u"chybou převodu."_s,
                                       u"The generated list does not expand: %1; the run ends "
                                       u"with a conversion error."_s)
                                        .arg(error.wording(context_.english)));
                }
                // An expansion can succeed and still leave field 3 empty; that is a warning of its
                // own, and the failed case is kept out by the flag.
                if (expanded && field(line, 3, u';').isEmpty())
                    findings_.warning(kind::generatedList, at,
                                      tr(u"Generovaný seznam „%1“ nemá žádnou položku (počet "
                                         u"menší než 1)."_s,
                                         u"The generated list \"%1\" has no entries (a count "
                                         u"below 1)."_s)
                                          .arg(rawSource));
            }
            Parameter p{ParameterDefinition::parse(line), at};
            // Must come before the append: checkLine() searches parameters_ for an earlier use of
            // the key, and afterwards each line would find itself.
            checkLine(p, generated);
            parameters_ << p;
        }
    }

    // Tests one line on its own and against the lines before it. The tests do not exclude each
    // other, so one line can give several findings.
    void checkLine(const Parameter& p, bool generated) {
        const ParameterDefinition& d = p.definition;
        // An empty key is reported as such and not compared, otherwise a second line without a key
        // would also count as a duplicate.
        if (d.key.isEmpty()) {
            findings_.error(kind::parameterLine, p.where,
                            tr(u"Řádek parametru „%1“ nemá klíč (druhé pole)."_s,
                               u"The parameter line \"%1\" has no key (its second field)."_s)
                                .arg(d.line));
        } else if (const Parameter* first = parameter(d.key)) {
            findings_.error(kind::parameterLine, p.where,
                            tr(u"Klíč „%1“ už má parametr na řádku %2; podmínka druhého se do "
                               u"skriptu nedostane."_s,
                               u"The key \"%1\" already belongs to the parameter of %2; the "
                               u"second one's condition never reaches the script."_s)
                                .arg(d.key, first->where));
        }
        if (d.type == ParamType::Other)
            findings_.warning(kind::parameterLine, p.where,
                              tr(u"Neznámý typ parametru „%1“: dialog ukáže textové pole, "
                                 u"podmínka nemá pravidlo pro hodnotu."_s,
                                 u"Unknown parameter type \"%1\": the dialog shows a text "
                                 u"field, the condition has no rule for its value."_s)
                                  .arg(d.letter));
        // The shown entries and the values for the condition belong together by position, so their
        // numbers must agree: "leden,únor,březen" with "1,2" gives 3 against 2 and an error.
        // Generated lists are left out.
        if (d.type == ParamType::V && !generated) {
            const qsizetype shown = d.source.split(u',').size();
            const qsizetype values = d.source2.split(u',').size();
            if (shown != values)
                findings_.error(
                    kind::parameterLine, p.where,
                    tr(u"Seznam „%1“: počet položek %2, počet hodnot pro podmínku %3."_s,
                       u"The list \"%1\" shows %2 entries but has %3 values for "
                       u"the condition."_s)
                        .arg(d.key)
                        .arg(shown)
                        .arg(values));
        }
        if (d.hasOptionButton()) {
            // The rows come from the table of field 3; field 4 gives only the result column.
            const QString lead = tr(u"Nabídka „?“ parametru „%1“: "_s,
                                    u"The option list \"?\" of the parameter \"%1\": "_s)
                                     .arg(d.key);
            // Table and shown column come from the source, the result column from field 1 of
            // source2; an empty column name is skipped by the lookup. The severity is a warning
            // because it is the button that fails, as the consequence says, and not the run.
            lookup_.check(findings_, kind::optionSource, Severity::Warning, p.where, lead,
                          field(d.source, 0, u','),
                          {field(d.source, 1, u','), field(d.source2, 1, u',')},
                          tr(u"; tlačítko „?“ skončí chybou databáze"_s,
                             u"; the button \"?\" fails with a database error"_s));
        }
        if (d.type == ParamType::T)
            checkTableList(p);
    }

    // Makes two lookups because a T parameter reads twice, once to fill its list and once to turn
    // the chosen entry into the condition's value. With the source "mista,nazev" and source2
    // "mista,id" the first needs mista.nazev, the second mista.id and again mista.nazev, by which
    // the row is found.
    void checkTableList(const Parameter& p) {
        const ParameterDefinition& d = p.definition;
        const QString consequence =
            tr(u"; běh skončí chybou databáze"_s, u"; the run ends with a database error"_s);
        lookup_.check(
            findings_, kind::optionSource, Severity::Error, p.where,
            tr(u"Seznam hodnot parametru „%1“: "_s, u"The value list of the parameter \"%1\": "_s)
                .arg(d.key),
            field(d.source, 0, u','), {field(d.source, 1, u',')}, consequence);
        // The condition's value: "select <column 4> from <table 4> where <column 3> = ...".
        lookup_.check(findings_, kind::optionSource, Severity::Error, p.where,
                      tr(u"Hodnota parametru „%1“ pro podmínku: "_s,
                         u"The condition value of the parameter \"%1\": "_s)
                          .arg(d.key),
                      field(d.source2, 0, u','),
                      {field(d.source2, 1, u','), field(d.source, 1, u',')}, consequence);
    }

    // The rows of a T list up to limit, counted with one reading statement that reads no more
    // than limit rows (a big table is not scanned); nothing when the table is not there.
    std::optional<qint64> rowCount(const ParameterDefinition& d, qint64 limit) {
        const QString table = field(d.source, 0, u',');
        // Only a table of the database: one a script makes is not there before the run.
        if (!isPlainName(table) || !context_.schema.hasTable(table))
            return std::nullopt;
        // The limit stands inside the subquery, where it stops the reading; on the outer count it
        // would have no effect, as that returns a single row anyway.
        return context_.connection
            .queryValue(u"select count(*) from (select 1 from "_s +
                        db::Connection::quoteIdentifier(unquotedName(table)) + u" limit "_s +
                        QString::number(limit) + u") as r"_s)
            .toLongLong();
    }

    // A line holds the key, the operator's position and the value, divided by semicolons:
    // "rok;0;2027". The operator and the value are checked separately, so both can be reported for
    // one line.
    void checkInitialValues() {
        const QStringList lines = definition_.lines(u"iniho"_s);
        const QStringList allowed = definition_.lines(u"povol_operator"_s);
        QHash<QString, QString> seen; // key -> where of its first line
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (line.trimmed().isEmpty())
                continue;
            const QString at = where(u"iniho"_s, i);
            const QString key = field(line, 0, u';');
            const Parameter* p = parameter(key);
            if (!p) {
                findings_.warning(kind::initialValue, at,
                                  unknownKey(key) +
                                      tr(u"; řádek se nepoužije."_s, u"; the line is ignored."_s));
                continue;
            }
            // The first line for a key wins. A later one is reported as unused and its contents
            // are not checked, since they have no effect.
            if (seen.contains(key)) {
                findings_.warning(kind::initialValue, at,
                                  tr(u"Klíč „%1“ už má počáteční hodnotu na řádku %2; tento "
                                     u"řádek se nepoužije."_s,
                                     u"The key \"%1\" already has its initial value in %2; "
                                     u"this line is ignored."_s)
                                      .arg(key, seen.value(key)));
                continue;
            }
            // Reached only with a known key, so a line reported as unknown is not remembered as
            // the first one.
            seen.insert(key, at);
            checkOperator(*p, line, allowed, at);
            checkValue(*p, field(line, 2, u';'), at);
        }
    }

    // The position counts within the operators shown for this parameter, after its type and the
    // povol_operator lines have been applied, and not within the full set. With two operators
    // shown, 0 and 1 fit and 2 gives the warning.
    void checkOperator(const Parameter& p, const QString& line, const QStringList& allowed,
                       const QString& at) {
        const QString text = field(line, 1, u';');
        bool whole = false;
        const int position = text.trimmed().toInt(&whole);
        // An empty field fails the conversion as well, so a line without an operator position is
        // an error too.
        if (!whole) {
            findings_.error(kind::initialValue, at,
                            tr(u"Pozice operátoru „%1“ parametru „%2“ není celé číslo; běh "
                               u"skončí chybou převodu."_s,
                               u"The operator position \"%1\" of the parameter \"%2\" is not a "
                               u"whole number; the run ends with a conversion error."_s)
                                .arg(text, p.definition.key));
            return;
        }
        const QList<int> shown = params::shownOperators(
            p.definition.type, params::allowedOperators(allowed, p.definition.key));
        if (position < 0 || position >= shown.size())
            findings_.warning(kind::initialValue, at,
                              tr(u"Pozice operátoru %1 parametru „%2“ je mimo seznam, který "
                                 u"dialog ukáže (počet operátorů %3); použije se první."_s,
                                 u"The operator position %1 of the parameter \"%2\" is outside "
                                 u"the list the dialog shows (%3 operators); the first one is "
                                 u"used."_s)
                                  .arg(position)
                                  .arg(p.definition.key)
                                  .arg(shown.size()));
    }

    // What counts as a proper value depends on the type: a date for D, a number for N and L, a
    // position in the list for V and T.
    void checkValue(const Parameter& p, const QString& value, const QString& at) {
        const ParameterDefinition& d = p.definition;
        switch (d.type) {
        case ParamType::D:
            // A blank value is accepted without a finding; only a text that does not make a date
            // is reported.
            if (!value.trimmed().isEmpty() && !params::entryDate(value).isValid())
                findings_.error(kind::initialValue, at,
                                tr(u"Počáteční hodnota „%1“ parametru „%2“ není datum "
                                   u"dd.MM.yyyy."_s,
                                   u"The initial value \"%1\" of the parameter \"%2\" is not a "
                                   u"date dd.MM.yyyy."_s)
                                    .arg(value, d.key));
            return;
        case ParamType::N:
        case ParamType::L:
            // The test sees the text that numberText() makes of the value for this type, while the
            // message quotes the value as written. N and L share the test and differ only in the
            // wording.
            if (!params::isNumberValue(d.type, params::numberText(d.type, value)))
                findings_.error(
                    kind::initialValue, at,
                    (d.type == ParamType::N
                         ? tr(u"Počáteční hodnota „%1“ parametru „%2“ není číslo; podmínka "
                              u"skončí chybou."_s,
                              u"The initial value \"%1\" of the parameter \"%2\" is not a "
                              u"number; the condition fails."_s)
                         : tr(u"Počáteční hodnota „%1“ parametru „%2“ není celé číslo; "
                              u"podmínka skončí chybou."_s,
                              u"The initial value \"%1\" of the parameter \"%2\" is not a whole "
                              u"number; the condition fails."_s))
                        .arg(value, d.key));
            return;
        case ParamType::V:
        case ParamType::T:
            checkListPosition(p, value, at);
            return;
        default:
            return; // S and other letters: any text
        }
    }

    // Positions count from 0, so a list of three entries takes 0 to 2. What lies outside is
    // reported with the number of entries.
    void checkListPosition(const Parameter& p, const QString& value, const QString& at) {
        const ParameterDefinition& d = p.definition;
        bool whole = false;
        const int position = value.trimmed().toInt(&whole);
        if (!whole) {
            // A blank value gives no finding; any other text that is not a whole number gets the
            // warning.
            if (!value.trimmed().isEmpty())
                findings_.warning(kind::initialValue, at,
                                  tr(u"Pozice v seznamu „%1“ parametru „%2“ není celé číslo; "
                                     u"dialog ukáže první položku."_s,
                                     u"The list position \"%1\" of the parameter \"%2\" is not "
                                     u"a whole number; the dialog shows the first entry."_s)
                                      .arg(value, d.key));
            return;
        }
        // Returns before any rows are counted, so rowCount() always gets a limit of at least 1. A
        // negative position in a V list is not caught here; it fails the range test below and is
        // reported there as an error.
        if (position < 0 && d.type == ParamType::T) {
            findings_.warning(kind::initialValue, at,
                              tr(u"Pozice v seznamu %1 parametru „%2“ je záporná; dialog "
                                 u"neukáže žádnou položku."_s,
                                 u"The list position %1 of the parameter \"%2\" is negative; "
                                 u"the dialog shows no entry."_s)
                                  .arg(position)
                                  .arg(d.key));
            return;
        }
        // One row more than the position is enough to decide. For position 7 the limit is 8: a
        // count of 8 means the entry exists, while a count of 5 is below the limit and therefore
        // the table's full number, which the message can quote. Widening to qint64 before adding 1
        // keeps the largest int from overflowing.
        const std::optional<qint64> entries =
            d.type == ParamType::V ? std::optional<qint64>(d.source.split(u',').size())
                                   : rowCount(d, qint64(position) + 1);
        // No count means there is nothing to compare with, for example when a script makes the
        // table only during the run, so no finding is made.
        if (!entries || (position >= 0 && position < *entries))
            return;
        const QString text =
            tr(u"Pozice v seznamu %1 parametru „%2“ je mimo seznam (počet položek %3); "
               u"dialog neukáže žádnou položku."_s,
               u"The list position %1 of the parameter \"%2\" is outside the list (%3 "
               u"entries); the dialog shows no entry."_s)
                .arg(position)
                .arg(d.key)
                .arg(*entries);
        // A fixed list is the definition's own; the rows of a table are the customer's data.
        if (d.type == ParamType::V)
            findings_.error(kind::initialValue, at, text);
        else
            findings_.warning(kind::initialValue, at, text);
    }

    void checkOptionalLines() {
        const QStringList lines = definition_.lines(u"nepovin_param"_s);
        for (int i = 0; i < lines.size(); ++i) {
            // Only the part before the first semicolon is the key, unlike in zamceny_param, where
            // the whole line is.
            const QString key = field(lines.at(i), 0, u';');
            if (!lines.at(i).trimmed().isEmpty() && !parameter(key))
                findings_.warning(kind::parameterLine, where(u"nepovin_param"_s, i),
                                  unknownKey(key) +
                                      tr(u"; řádek se nepoužije."_s, u"; the line is ignored."_s));
        }
    }

    void checkLockedLines() {
        const QStringList lines = definition_.lines(u"zamceny_param"_s);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& key = lines.at(i); // the whole line is the key
            if (key.trimmed().isEmpty() || parameter(key))
                continue;
            QString text =
                unknownKey(key) + tr(u"; řádek se nepoužije"_s, u"; the line is ignored"_s);
            // The untrimmed key has already failed, so a match now shows that the blanks are the
            // cause: "rok " misses the key "rok", and the message then says what to remove.
            if (parameter(key.trimmed()))
                text += tr(u" (celý řádek je klíč: odstraňte mezery)"_s,
                           u" (the whole line is the key: remove the blanks)"_s);
            findings_.warning(kind::parameterLine, where(u"zamceny_param"_s, i), text + u'.');
        }
    }

    // Works in two directions: first each line is held against the parameters and its positions
    // are checked, then each parameter is asked what operators the lines together leave it.
    void checkAllowedLines() {
        const QStringList lines = definition_.lines(u"povol_operator"_s);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (line.trimmed().isEmpty())
                continue;
            const QString at = where(u"povol_operator"_s, i);
            // A line applies to a key it contains when its field 0 is as long as the key.
            bool applies = false;
            // The length keeps a shorter key from matching inside a longer one: the line "rok,0,4"
            // contains both "ro" and "rok", but its field 0 has three characters and so applies
            // only to "rok". Empty keys are excluded because each line contains the empty string.
            for (const Parameter& p : parameters_)
                applies =
                    applies || (!p.definition.key.isEmpty() && line.contains(p.definition.key) &&
                                field(line, 0, u',').size() == p.definition.key.size());
            if (!applies)
                findings_.warning(kind::parameterLine, at,
                                  unknownKey(field(line, 0, u',')) +
                                      tr(u"; řádek se nepoužije."_s, u"; the line is ignored."_s));
            const int n = fieldCount(line, u',');
            // Starts at 1 because field 0 is the key. Positions are checked even when the line
            // applies to no parameter.
            for (int k = 1; k < n; ++k) {
                // The bound comes from params::operatorCount, but the message spells out 0 to 11;
                // if the number of operators changes, the wording has to change with it.
                bool whole = false;
                const int position = field(line, k, u',').trimmed().toInt(&whole);
                if (!whole || position < 0 || position >= params::operatorCount)
                    findings_.warning(kind::parameterLine, at,
                                      tr(u"Pozice operátoru „%1“ není 0 až 11; nepoužije se."_s,
                                         u"The operator position \"%1\" is not 0 to 11; it is "
                                         u"ignored."_s)
                                          .arg(field(line, k, u',')));
            }
        }
        // A parameter left without any operator gets a condition without one (L has none).
        for (const Parameter& p : parameters_) {
            const ParameterDefinition& d = p.definition;
            if (d.key.isEmpty() || d.type == ParamType::L)
                continue;
            // The finding points to the parameter's own line, because several povol_operator lines
            // may have led to the empty set together.
            if (params::shownOperators(d.type, params::allowedOperators(lines, d.key)).isEmpty())
                findings_.error(kind::parameterLine, p.where,
                                tr(u"Povolené operátory nenechají parametru „%1“ žádný "
                                   u"operátor; jeho podmínka nebude platné SQL."_s,
                                   u"The allowed operators leave the parameter \"%1\" no "
                                   u"operator; its condition will not be valid SQL."_s)
                                    .arg(d.key));
        }
    }

    // The keys of another definition's parameters; nullopt when it does not exist.
    std::optional<QStringList> linkedKeys(qint64 id) {
        // The answer for each id is kept, also the one that the definition does not exist, so many
        // links to the same definition cost one query.
        if (const auto it = linked_.constFind(id); it != linked_.constEnd())
            return *it;
        db::Query query(context_.connection, u"select param from "_s + context_.definitionsTable +
                                                 u" where id = "_s + QString::number(id));
        query.open();
        // Tells two cases apart: no value when there is no such row, an empty list when the
        // definition is there but has no parameter lines. checkLinks() words them differently.
        std::optional<QStringList> keys;
        if (!query.eof()) {
            keys.emplace();
            // The key is field 1 of a parameter line. Nothing else is needed here, so the lines
            // are not parsed or expanded.
            for (const QString& line : common::splitLines(query.text(0)))
                *keys << field(line, 1, u';');
        }
        linked_.insert(id, keys);
        return keys;
    }

    // A line names the own key, the other definition's id and the key there: "rok,15,obdobi" takes
    // the value for rok from the parameter obdobi of definition 15. The parts are tested in that
    // order and the first failure ends the line, so it gives one finding at most.
    void checkLinks() {
        const QStringList lines = definition_.lines(u"kopie_ini_hodnot"_s);
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (line.trimmed().isEmpty())
                continue;
            const QString at = where(u"kopie_ini_hodnot"_s, i);
            const QString ownKey = field(line, 0, u',');
            const QString otherKey = field(line, 2, u',');
            const auto ignored = [&](const QString& text) {
                findings_.warning(
                    kind::parameterLine, at,
                    text + tr(u"; hodnota se nepřevezme."_s, u"; no value is copied."_s));
            };
            // The tests that need no database come first, so a line that is already useless does
            // not cause a query.
            if (!parameter(ownKey)) {
                ignored(unknownKey(ownKey));
                continue;
            }
            bool number = false;
            // An id that is not a whole number or does not fit 64 bits stops here, so linkedKeys()
            // builds its statement from a real number.
            const qint64 id = field(line, 1, u',').trimmed().toLongLong(&number);
            if (!number) {
                ignored(tr(u"„%1“ není číslo definice"_s, u"\"%1\" is not a definition number"_s)
                            .arg(field(line, 1, u',')));
                continue;
            }
            const std::optional<QStringList> keys = linkedKeys(id);
            if (!keys)
                ignored(
                    tr(u"Definice %1 neexistuje"_s, u"The definition %1 does not exist"_s).arg(id));
            else if (!keys->contains(otherKey))
                ignored(tr(u"Definice %1 nemá parametr s klíčem „%2“"_s,
                           u"The definition %1 has no parameter with the key \"%2\""_s)
                            .arg(id)
                            .arg(otherKey));
        }
    }

    // The definition, the context and the findings belong to the caller and must outlive this
    // object; checkParameters() ensures that by using it within one call.
    const Definition& definition_;
    CheckContext& context_;
    Findings& findings_;
    ObjectLookup lookup_;
    // Filled in the order of the param lines by readParameters() and only read afterwards. Lines
    // with a faulty or repeated key are kept too.
    QList<Parameter> parameters_;
    // The answers of linkedKeys() by definition id; an entry without a value stands for a
    // definition that does not exist.
    QHash<qint64, std::optional<QStringList>> linked_;
};

} // namespace

// Makes a fresh checker for each definition, so no parameters or cached links carry over to the
// next. Of the exceptions, only a ParameterError from expanding a list is turned into a finding; a
// failure of a database call is not caught here.
void checkParameters(const Definition& definition, CheckContext& context, Findings& findings) {
    ParameterCheck(definition, context, findings).run();
}

} // namespace check
