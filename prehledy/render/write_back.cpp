#include "prehledy/render/write_back.h"

#include "prehledy/base/session.h"
#include "prehledy/render/editing_list.h"
#include "prehledy/render/render_texts.h"

#include "common/error.h"
#include "db/query.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace prehledy::render {
namespace {

// The value editor of a date: its date field and its two buttons, and a margin.
constexpr int dateEditorWidth = 181 + 84 + 84 + 20;
constexpr int minimumEditorWidth = 250;

// Whether the stored value is the one sent: numbers by their value ("1234.50" is 1234.5).
bool sameValue(const QString& stored, const QString& sent, QChar type) {
    if (stored == sent)
        return true;
    if (type != u'N')
        return false;
    bool storedOk = false;
    bool sentOk = false;
    const double a = stored.toDouble(&storedOk);
    const double b = sent.toDouble(&sentOk);
    return storedOk && sentOk && a == b;
}

} // namespace

QString numberForDatabase(const QString& typed) {
    QString t = typed.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty())
        return typed;
    bool ok = false;
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        d = QLocale(QLocale::Czech).toDouble(t, &ok);
    if (!ok)
        d = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return typed;
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

bool WriteBack::editing() const {
    return !editingListEmpty(lines_);
}

bool WriteBack::recordKey(const engine::Report& report, engine::expr::Value& out) const {
    if (!editing())
        return false;
    const QString index = report.variableValue(u"proindex"_s).toString();
    if (!index.startsWith(u"Memo"))
        return false;
    const std::optional<EditingLine> line = firstEditingLine(lines_, index);
    if (!line || line->keyField.isEmpty())
        return false;
    // A key field the main query lacks is an error of the template's evaluation.
    const db::Query& query = s_.mainQuery();
    out = engine::expr::Value(qint64(query.value(query.requireField(line->keyField)).toLongLong()));
    return true;
}

void WriteBack::click(engine::preview::ClickEvent& event) {
    event.modified = false;
    engine::PageItem& item = event.item;
    if (item.tag <= 0)
        return;
    const bool english = s_.options().english;

    ValueEditRequest request;
    request.value = item.text;
    request.value.remove(u'\r');
    request.value.remove(u'\n');
    const EditorSetting setting = editorSetting(lines_, item.name);
    request.type = setting.type;
    request.optionSource = setting.optionSource;
    const int width = request.type == u'D' ? dateEditorWidth
                                           : std::max(minimumEditorWidth, int(std::lround(item.w)));
    request.place = QRect(event.globalPos.x(), event.globalPos.y() + 20, width, 0);
    request.connection = &s_.mainConnection();
    // The preview may have been open for long: a connection the server dropped meanwhile is
    // opened again before the value editor reads its options.
    try {
        s_.mainConnection().ensureOpen();
    } catch (const common::Error& error) {
        s_.interaction().message(error.text(), prehledy::texts::captionPrehledy, MessageIcon::Stop);
        return;
    }

    const std::optional<QString> taken = s_.interaction().editValue(request);
    if (!taken)
        return;
    const std::optional<EditingLine> line = firstEditingLine(lines_, item.name);
    try {
        if (line && !line->table.isEmpty()) {
            // Table and columns come from the editing line only; without them nothing is
            // written.
            if (line->column.trimmed().isEmpty() || line->keyColumn.trimmed().isEmpty()) {
                s_.interaction().message(texts::definitionError.pick(english),
                                         prehledy::texts::captionPrehledy, MessageIcon::Stop);
                return;
            }
            db::Connection& main = s_.mainConnection();
            main.ensureOpen(); // the person may have taken long over the value
            const QString value = request.type == u'N' ? numberForDatabase(*taken) : *taken;
            const QString where = u" from "_s + line->table + u" where "_s + line->keyColumn +
                                  u" = "_s + QString::number(item.tag);
            // A row deleted since the report was made takes no value: say so.
            if (main.queryValue(u"select count(*)"_s + where).toInt() == 0) {
                s_.interaction().message(texts::rowMissing.pick(english),
                                         prehledy::texts::captionPrehledy, MessageIcon::Stop);
                return;
            }
            main.execute(u"update "_s + line->table + u" set "_s + line->column + u" = \""_s +
                         main.quote(value) + u"\" where "_s + line->keyColumn + u" = "_s +
                         QString::number(item.tag));
            // The server may keep another value (cut to the column's length or range, a
            // character its code page lacks): the page then shows what is stored, and the
            // person is told.
            const QString stored = main.queryValue(u"select "_s + line->column + where);
            if (!sameValue(stored, value, request.type)) {
                s_.interaction().message(texts::storedOtherwise.pick(english) + stored,
                                         prehledy::texts::captionPrehledy, MessageIcon::Warning);
                item.text = stored;
                event.modified = true;
                return;
            }
        }
    } catch (const common::Error& error) {
        // Shown here: an error must not leave through the preview's event handling.
        s_.interaction().message(error.text(), prehledy::texts::captionPrehledy, MessageIcon::Stop);
        return;
    }
    item.text = *taken;
    event.modified = true;
}

} // namespace prehledy::render
