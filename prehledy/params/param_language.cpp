/*
 * Turns the text lines that define a report's parameters into values for the entries and the
 * dialog. A line splits at ";" into label, key, type letter and two sources, and "%rok|" or
 * "%sezona|" in the first source is replaced by a generated list. The other line lists are looked
 * up by the same key. Operators travel as positions of one fixed list of twelve. No state is kept
 * between calls; copyLinkedValues reaches the database only through the function it is given.
 */
#include "prehledy/params/param_language.h"

#include "common/codec.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/text.h"
#include "prehledy/params/param_error.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace params {

using common::field;
using common::fieldCount;

ParameterDefinition ParameterDefinition::parse(const QString& line) {
    ParameterDefinition d;
    d.line = line;
    d.label = field(line, 0, u';');
    d.key = field(line, 1, u';');
    d.letter = field(line, 2, u';');
    d.source = field(line, 3, u';');
    d.source2 = field(line, 4, u';');
    d.fields = fieldCount(line, u';');
    static const QString letters = u"SNLDVT"_s;
    // The index is cast to the enum, so "SNLDVT" must keep the order of ParamType: "L" is found at
    // 2 and becomes ParamType::L. An empty field, a longer one or an unknown letter gives -1 and
    // so Other.
    const qsizetype at = d.letter.size() == 1 ? letters.indexOf(d.letter[0]) : -1;
    d.type = at < 0 ? ParamType::Other : static_cast<ParamType>(at);
    return d;
}

// Position -1, the sign for no operator, and anything from 12 up give an empty string. Both tables
// must keep the same order, because isSetOperator and isVariantOperator decide by position: 7 is
// "IN SET" in one and "PATŘÍ DO" in the other.
QString operatorName(int position, bool english) {
    static const char16_t* const en[operatorCount] = {
        u"=",      u">=",      u"<=",           u">",          u"<",          u"<>", u"CONTAINS",
        u"IN SET", u"VARIANT", u"NOT CONTAINS", u"NOT IN SET", u"NOT VARIANT"};
    static const char16_t* const cz[operatorCount] = {
        u"=",        u">=",       u"<=",       u">",           u"<",           u"<>",
        u"OBSAHUJE", u"PATŘÍ DO", u"VARIANTA", u"NE OBSAHUJE", u"NE PATŘÍ DO", u"NE VARIANTA"};
    if (position < 0 || position >= operatorCount)
        return {};
    return QString::fromUtf16(english ? en[position] : cz[position]);
}

bool isSetOperator(int position) {
    return position == 7 || position == 10;
}
bool isVariantOperator(int position) {
    return position == 8 || position == 11;
}

// The counts cut the full list from the front: 1 leaves only "=", 6 leaves the comparisons up to
// "<>". N, D, T and unknown letters fall to the default.
int offeredOperatorCount(ParamType type) {
    switch (type) {
    case ParamType::S:
    case ParamType::V:
        return 12;
    case ParamType::L:
        return 1;
    default:
        return 6;
    }
}

// The comparison is exact, so "true", "1" or an empty value ends in WholeYearAsIs.
SeasonKind seasonKindOf(const QString& switchValue) {
    if (switchValue == u"False")
        return SeasonKind::HalfYear;
    if (switchValue == u"True")
        return SeasonKind::WholeYear;
    return SeasonKind::WholeYearAsIs;
}

SeasonKind readSeasonSwitch() {
    const QString path = common::programPath(u"..\\vexa05\\vkalvor.ini"_s);
    if (!QFileInfo::exists(path))
        return SeasonKind::HalfYear;
    common::IniFile ini(path);
    return seasonKindOf(ini.value(u"Tservisni"_s, u"suiCheckBox4_Checked"_s, u"False"_s));
}

QStringList yearList(const QDate& today, int count) {
    // December already counts as the next year: on 10 December 2024 a count of 3 gives 2025, 2024,
    // 2023.
    int year = today.year() + (today.month() == 12 ? 1 : 0);
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::number(year - i);
    return list;
}

// HalfYear steps back half a year at a time, the other kinds a whole year: in March 2024 a count
// of 3 gives 1/24, 2/23, 1/23, while in August WholeYearAsIs gives 2/24, 2/23, 2/22. December
// moves to half 1 of the next year, so December 2024 starts at 1/25.
QStringList seasonList(const QDate& today, int count, SeasonKind kind) {
    int month = today.month();
    int year = today.year();
    if (month == 12) {
        ++year;
        month = 1;
    }
    if (kind == SeasonKind::WholeYear)
        month = 1;
    int half = month <= 6 ? 1 : 2;
    // The first entry shows the year with two digits (05); every year counted down is written
    // as a plain number (4).
    QString yy = u"%1"_s.arg(year % 100, 2, 10, QLatin1Char('0'));
    int number = yy.toInt();
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list << QString::number(half) + u'/' + yy;
        if (kind == SeasonKind::HalfYear) {
            if (half == 1) {
                half = 2;
                yy = QString::number(--number);
            } else {
                half = 1;
            }
        } else {
            yy = QString::number(--number);
        }
    }
    return list;
}

namespace {

// The count stands after the first "|": "%rok|5%" yields "5%", and dropping the percent sign
// leaves 5.
int generatorCount(const QString& source, const QString& line) {
    QString n = field(source, 1, u'|');
    n.remove(u'%');
    bool ok = false;
    const int count = n.trimmed().toInt(&ok);
    if (!ok)
        throw ParameterError(u"'%1' není platné celé číslo (%2)"_s.arg(n, line),
                             u"'%1' is not a valid integer value (%2)"_s.arg(n, line));
    // A list of years or seasons longer than anyone picks from is a mistake of the definition.
    constexpr int largest = 1000;
    if (count > largest)
        throw ParameterError(u"'%1' je víc než %2 položek (%3)"_s.arg(n).arg(largest).arg(line),
                             u"'%1' is more than %2 entries (%3)"_s.arg(n).arg(largest).arg(line));
    return count;
}

// The list goes into both source fields, so for a V row the entry shown and the value used in
// conditions are the same. What the line held after its first three fields is dropped.
QString rebuilt(const QString& line, const QStringList& list) {
    const QString joined = list.join(u',');
    return QStringList{field(line, 0, u';'), field(line, 1, u';'), field(line, 2, u';'), joined,
                       joined}
        .join(u';');
}

} // namespace

QStringList expandGeneratedLists(const QStringList& paramLines, const QDate& today,
                                 SeasonKind seasons) {
    QStringList out = paramLines;
    for (QString& line : out) {
        const QString source = field(line, 3, u';');
        if (source.contains(u"%rok|"))
            line = rebuilt(line, yearList(today, generatorCount(source, line)));
    }
    for (QString& line : out) {
        const QString source = field(line, 3, u';');
        if (source.contains(u"%sezona|"))
            line = rebuilt(line, seasonList(today, generatorCount(source, line), seasons));
    }
    return out;
}

QString expandParamText(const QString& paramText, const QDate& today) {
    QStringList lines = common::splitLines(paramText);
    bool needsSwitch = false;
    for (const QString& line : lines)
        needsSwitch = needsSwitch || field(line, 3, u';').contains(u"%sezona|");
    // The settings file is read only when a line asks for seasons; otherwise the kind has no
    // effect.
    const SeasonKind kind = needsSwitch ? readSeasonSwitch() : SeasonKind::HalfYear;
    QString text = expandGeneratedLists(lines, today, kind).join(u"\r\n"_s);
    if (paramText.endsWith(u'\n') || paramText.endsWith(u'\r'))
        text += u"\r\n"_s;
    return text;
}

std::optional<QString> firstLineOfKey(const QStringList& lines, const QString& key, QChar sep) {
    for (const QString& line : lines)
        if (field(line, 0, sep) == key)
            return line;
    return std::nullopt;
}

OptionalFlag optionalFlag(const QStringList& optionalLines, const QString& key) {
    OptionalFlag flag;
    if (auto line = firstLineOfKey(optionalLines, key, u';')) {
        flag.optional = true;
        if (fieldCount(*line, u';') >= 2) {
            flag.hasDefault = true;
            flag.defaultText = field(*line, 1, u';');
        }
    }
    return flag;
}

bool isLocked(const QStringList& lockedLines, const QString& key) {
    return lockedLines.contains(key);
}

QList<bool> allowedOperators(const QStringList& allowedLines, const QString& key) {
    for (const QString& line : allowedLines) {
        if (!line.contains(key) || field(line, 0, u',').size() != key.size())
            continue;
        QList<bool> allowed(operatorCount, false);
        const int n = fieldCount(line, u',');
        // Starts at 1 because field 0 is the key: "ABC,0,5" allows "=" and "<>". Entries that are
        // no number or lie outside 0 to 11 are ignored, so a line with the key alone allows
        // nothing.
        for (int k = 1; k < n; ++k) {
            bool ok = false;
            const int position = field(line, k, u',').trimmed().toInt(&ok);
            if (ok && position >= 0 && position < operatorCount)
                allowed[position] = true;
        }
        return allowed;
    }
    return QList<bool>(operatorCount, true);
}

QList<int> shownOperators(ParamType type, const QList<bool>& allowed) {
    // The dialog deletes disallowed positions from 11 down, so the positions still refer to
    // the full list; what stays is the offered prefix filtered by the flags.
    QList<int> shown;
    // Missing flags count as allowed. For type N with 0, 5 and 7 allowed the result is 0 and 5,
    // since N offers just 0 to 5.
    const int offered = offeredOperatorCount(type);
    for (int p = 0; p < offered; ++p)
        if (p >= allowed.size() || allowed[p])
            shown << p;
    return shown;
}

// The report number goes into the query unquoted; copyLinkedValues calls this only after that
// field has read as a whole number.
QString linkQuery(const QString& linkLine, const QString& pcNumberQuoted) {
    return u"select iniho from def_ini where idp = "_s + field(linkLine, 1, u',').trimmed() +
           u" and pcp = \""_s + pcNumberQuoted + u'"';
}

// A link "A,12,B" takes the line of key B from report 12 and puts it, with the key renamed to A,
// in place of the first initial line for A. Links run in order, so a later one for the same key
// wins. Lines are replaced, not added: a key without an initial line stays without one.
QStringList copyLinkedValues(const QStringList& linkLines, QStringList initialLines,
                             const QString& pcNumberQuoted, const FetchIniho& fetchIniho) {
    for (const QString& link : linkLines) {
        if (link.isEmpty())
            continue;
        const QString ownKey = field(link, 0, u',');
        const QString otherKey = field(link, 2, u',');
        // The linked report is named by its number; a line without one links nothing.
        bool number = false;
        field(link, 1, u',').trimmed().toInt(&number);
        if (!number)
            continue;
        const std::optional<QString> iniho = fetchIniho(linkQuery(link, pcNumberQuoted));
        if (!iniho)
            continue;
        std::optional<QString> source;
        for (const QString& line : common::splitLines(*iniho))
            if (field(line, 0, u';') == otherKey)
                source = line; // the last one counts
        if (!source)
            continue;
        for (QString& line : initialLines) {
            if (field(line, 0, u';') == ownKey) {
                line = common::replaceAll(*source, otherKey, ownKey);
                break;
            }
        }
    }
    return initialLines;
}

} // namespace params
