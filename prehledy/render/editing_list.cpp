/*
 * Splits the '|' separated lines of an editing list into fields and looks them up by the clicked
 * object's name with "Memo" taken out. One lookup gives the editor's type and option source, the
 * other the whole line.
 */
#include "prehledy/render/editing_list.h"

#include "common/text.h"

using namespace Qt::StringLiterals;

namespace prehledy::render {

EditingLine parseEditingLine(const QString& line) {
    const auto f = [&line](int k) { return common::field(line, k, u'|'); };
    EditingLine e;
    e.memo = f(0);
    e.table = f(1);
    e.keyField = f(2);
    e.column = f(3);
    e.keyColumn = f(4);
    const int count = common::fieldCount(line, u'|');
    // An empty sixth field also means 'T'; of a longer one only the first character counts.
    if (count >= 6)
        e.type = f(5).isEmpty() ? u'T' : f(5).at(0);
    e.hasOptionSource = count >= 7;
    e.optionSource = f(6);
    return e;
}

bool editingListEmpty(const QStringList& lines) {
    QString all = lines.join(QString());
    all.remove(u'\r');
    all.remove(u'\n');
    return all.trimmed().isEmpty();
}

QString memoKey(const QString& objectName) {
    return common::replaceAll(objectName, u"Memo"_s, QString());
}

EditorSetting editorSetting(const QStringList& lines, const QString& objectName) {
    const QString key = memoKey(objectName);
    EditorSetting s;
    for (const QString& line : lines) {
        const EditingLine e = parseEditingLine(line);
        if (e.memo != key)
            continue;
        // Later matches overwrite the type: N, V, D ends as D if the V line has six fields, but as
        // V if it has seven.
        s.type = e.type;
        if (e.type == u'V') {
            s.optionSource = e.optionSource;
            if (e.hasOptionSource)
                break;
        }
    }
    return s;
}

std::optional<EditingLine> firstEditingLine(const QStringList& lines, const QString& objectName) {
    const QString key = memoKey(objectName);
    for (const QString& line : lines) {
        const EditingLine e = parseEditingLine(line);
        // Stops at the first match, so a memo listed twice may get its type from another line in
        // editorSetting().
        if (e.memo == key)
            return e;
    }
    return std::nullopt;
}

} // namespace prehledy::render
