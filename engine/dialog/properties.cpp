/*
 * Connects member names used by scripts and expressions to the fields of the dialog model. Each
 * access first resolves the object name to a control or page, and an unknown object answers false
 * before any member is looked at. Values are read from and written to the model directly, so a
 * script and a host see the same state. List changes work on a copy of the lines that is then
 * written back as a whole, which keeps the check marks and the chosen index in step. A call
 * without arguments is handled as a read, so some reads change the model.
 */
#include "engine/dialog/properties.h"

#include "engine/expr/error.h"

using namespace Qt::StringLiterals;

namespace engine::dialog {

using expr::Value;

namespace {

// An object name split into its page or control and its sub-object ("ITEMS", "LINES").
struct Target {
    // At most one of the two pointers is set; both null means the name is no dialog object. They
    // point into the Dialogs passed in.
    DialogPage* page = nullptr;
    Control* control = nullptr;
    QString sub;
};

// Splits at the first dot: "ComboBox1.Items" gives the base "ComboBox1" and the sub-object
// "ITEMS". Upper case lets the callers compare directly.
Target resolve(Dialogs& dialogs, const QString& object) {
    const qsizetype dot = object.indexOf(u'.');
    const QString base = dot < 0 ? object : object.left(dot);
    Target t;
    t.sub = dot < 0 ? QString() : object.mid(dot + 1).toUpper();
    // Controls come first, so a control hides a page of the same name.
    t.control = dialogs.findControl(base);
    if (!t.control)
        t.page = dialogs.findPage(base);
    return t;
}

// The lines of a list: the items of lists, the lines of a memo.
QStringList linesOf(const Control& c) {
    // Empty text has to give no lines, since split() would return one empty line and Count would
    // be 1.
    if (c.kind == ControlKind::Memo || c.kind == ControlKind::Edit)
        return c.text.isEmpty() ? QStringList() : c.text.split(u'\n');
    return c.items;
}

// The counterpart of linesOf(): it replaces the whole content.
void setLines(Control& c, const QStringList& lines) {
    if (c.kind == ControlKind::Memo || c.kind == ControlKind::Edit) {
        c.text = lines.join(u'\n');
        return;
    }
    c.items = lines;
    // New items start unchecked and flags past the end are cut off, so there is one flag per item.
    while (c.itemsChecked.size() < c.items.size())
        c.itemsChecked << false;
    c.itemsChecked.resize(c.items.size());
    // A choice beyond the new end is cleared; a smaller index stays as it is.
    if (c.itemIndex >= c.items.size())
        c.itemIndex = -1;
}

// A final line break ends the last line and does not start another: "a\r\nb\r\n" gives two lines,
// and empty text gives none.
QStringList splitText(const QString& text) {
    QString s = text;
    s.replace(u"\r\n"_s, u"\n"_s);
    QStringList out = s.split(u'\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

bool isGeometry(const QString& n) {
    return n == u"LEFT" || n == u"TOP" || n == u"WIDTH" || n == u"HEIGHT";
}

// Returns a reference so that reading and writing share one mapping. Call it only after
// isGeometry(), as any other name would fall through to the height, and with c or p set.
double& geometryField(const QString& n, Control* c, DialogPage* p) {
    double* f = nullptr;
    if (c)
        f = n == u"LEFT"    ? &c->left
            : n == u"TOP"   ? &c->top
            : n == u"WIDTH" ? &c->width
                            : &c->height;
    else
        f = n == u"LEFT"    ? &p->left
            : n == u"TOP"   ? &p->top
            : n == u"WIDTH" ? &p->width
                            : &p->height;
    return *f;
}

// Never returns, so a branch may end in this call without giving a result.
[[noreturn]] void unknown(const QString& object, const QString& name) {
    throw expr::Error(u"property %1 of %2 is not supported"_s.arg(name, object));
}

} // namespace

bool isDialogObject(Dialogs& dialogs, const QString& name) {
    return dialogs.findControl(name) || dialogs.findPage(name);
}

bool getMember(Dialogs& dialogs, const QString& object, const QString& name, Value& out) {
    Target t = resolve(dialogs, object);
    if (!t.control && !t.page)
        return false;
    const QString n = name.toUpper();
    if (t.sub == u"ITEMS" || t.sub == u"LINES") {
        // Pages have no lists, so Items or Lines on a page is an error.
        if (!t.control)
            unknown(object, name);
        const QStringList lines = linesOf(*t.control);
        // In Text each line ends in CR LF, the last one too: "a" and "b" give "a\r\nb\r\n". An
        // empty list gives an empty string, not a lone line break.
        if (n == u"TEXT")
            out = Value(lines.isEmpty() ? QString() : lines.join(u"\r\n"_s) + u"\r\n"_s);
        else if (n == u"COUNT")
            out = Value(int(lines.size()));
        else if (n == u"CLEAR") {
            // Clear takes no arguments, so callMethod() passes it on to here.
            setLines(*t.control, {});
            out = Value();
        } else
            unknown(object, name);
        return true;
    }
    // The object is known at this point, so another sub-object throws and does not answer false.
    if (!t.sub.isEmpty())
        unknown(object, name);
    // Name can only be read; setMember() has no case for it and throws.
    if (n == u"NAME") {
        out = Value(t.control ? t.control->name : t.page->name);
    } else if (isGeometry(n)) {
        out = Value(geometryField(n, t.control, t.page));
    } else if (t.page) {
        if (n == u"MODALRESULT")
            out = Value(t.page->modalResult);
        else if (n == u"CAPTION")
            out = Value(t.page->caption);
        else if (n == u"VISIBLE")
            out = Value(t.page->visible);
        else if (n == u"CLOSE" || n == u"HIDE") {
            // A result set earlier is kept: after ModalResult := mrOk, Close leaves mrOk. With
            // none set, closing counts as a cancel.
            if (t.page->modalResult == mrNone)
                t.page->modalResult = mrCancel;
            out = Value();
        } else
            unknown(object, name);
    } else {
        // Items and Lines give an object value that carries a name like "ComboBox1.Items", in the
        // form resolve() splits. A control without a valid time reads as 00:00.
        Control& c = *t.control;
        if (n == u"TEXT")
            out = Value(c.textValue());
        else if (n == u"CAPTION")
            out = Value(c.caption);
        else if (n == u"CHECKED")
            out = Value(c.checked);
        else if (n == u"STATE")
            out = Value(c.checked ? 1 : 0);
        else if (n == u"ITEMINDEX")
            out = Value(c.itemIndex);
        else if (n == u"ITEMS" || n == u"LINES")
            out = Value::object(c.name + u"."_s + name);
        else if (n == u"DATE")
            out = c.date.isValid() ? Value::fromDate(c.date) : Value();
        else if (n == u"TIME")
            out = Value::fromTime(c.time.isValid() ? c.time : QTime(0, 0));
        else if (n == u"MODALRESULT")
            out = Value(c.modalResult);
        else if (n == u"VISIBLE")
            out = Value(c.visible);
        else if (n == u"ENABLED")
            out = Value(c.enabled);
        else if (n == u"READONLY")
            out = Value(c.readOnly);
        else if (n == u"MAXLENGTH")
            out = Value(c.maxLength);
        else
            unknown(object, name);
    }
    return true;
}

bool setMember(Dialogs& dialogs, const QString& object, const QString& name, const Value& value) {
    Target t = resolve(dialogs, object);
    if (!t.control && !t.page)
        return false;
    const QString n = name.toUpper();
    if (t.sub == u"ITEMS" || t.sub == u"LINES") {
        // Text is the only member of a list that can be assigned; it replaces all the lines.
        if (!t.control || n != u"TEXT")
            unknown(object, name);
        setLines(*t.control, splitText(value.toString()));
        return true;
    }
    if (!t.sub.isEmpty())
        unknown(object, name);
    if (isGeometry(n)) {
        geometryField(n, t.control, t.page) = value.toDouble();
    } else if (t.page) {
        if (n == u"MODALRESULT")
            t.page->modalResult = int(value.toInt());
        else if (n == u"CAPTION")
            t.page->caption = value.toString();
        else if (n == u"VISIBLE")
            t.page->visible = value.toBool();
        else
            unknown(object, name);
    } else {
        Control& c = *t.control;
        // The control's kind decides which field changes, as setTextValue() shows: the caption of
        // a label, the choice of a list box.
        if (n == u"TEXT")
            c.setTextValue(value.toString());
        else if (n == u"CAPTION")
            c.caption = value.toString();
        else if (n == u"CHECKED")
            c.checked = value.toBool();
        else if (n == u"ITEMINDEX") {
            // With three items, 2 is kept, while 3 or -5 becomes -1.
            const int i = int(value.toInt());
            c.itemIndex = i >= 0 && i < c.items.size() ? i : -1;
            // Text and index are separate fields of a combo box, so the text has to follow the new
            // choice; no choice empties it.
            if (c.kind == ControlKind::ComboBox)
                c.text = c.itemIndex >= 0 ? c.items[c.itemIndex] : QString();
        } else if (n == u"DATE") {
            // Only the day is taken, and a value that is no valid date leaves the old one. TIME
            // below does the same with the time of day.
            const QDateTime dt = value.toQDateTime();
            if (dt.isValid())
                c.date = dt.date();
        } else if (n == u"TIME") {
            const QDateTime dt = value.toQDateTime();
            if (dt.isValid())
                c.time = dt.time();
        } else if (n == u"MODALRESULT")
            c.modalResult = int(value.toInt());
        else if (n == u"VISIBLE")
            c.visible = value.toBool();
        else if (n == u"ENABLED")
            c.enabled = value.toBool();
        else if (n == u"READONLY")
            c.readOnly = value.toBool();
        else if (n == u"MAXLENGTH")
            c.maxLength = int(value.toInt());
        else
            unknown(object, name);
    }
    return true;
}

bool callMethod(Dialogs& dialogs, const QString& object, const QString& name,
                std::span<const Value> args, Value& out) {
    Target t = resolve(dialogs, object);
    if (!t.control && !t.page)
        return false;
    // Lets a script call a member without arguments, such as Memo1.Lines.Clear or
    // DialogPage1.Close.
    if (args.empty())
        return getMember(dialogs, object, name, out);
    const QString n = name.toUpper();
    if ((t.sub == u"ITEMS" || t.sub == u"LINES") && t.control) {
        // A copy: changes reach the control only through setLines() at the end.
        QStringList lines = linesOf(*t.control);
        if (n == u"ADD") {
            lines << args[0].toString();
            // Add answers the index of the new line: 3 when the list had three.
            out = Value(int(lines.size() - 1));
        } else if (n == u"DELETE") {
            const qint64 i = args[0].toInt();
            // An index outside the list deletes nothing and raises no error.
            if (i >= 0 && i < lines.size())
                lines.removeAt(i);
        } else if (n == u"INDEXOF") {
            out = Value(int(lines.indexOf(args[0].toString())));
            // Nothing has changed, so the write back is skipped. An absent text gives -1.
            return true;
        } else if (n == u"INSERT" && args.size() == 2) {
            // The position is forced into range: in a list of three, -1 inserts at the front and
            // 99 at the end.
            lines.insert(std::clamp<qsizetype>(args[0].toInt(), 0, lines.size()),
                         args[1].toString());
        } else {
            unknown(object, name);
        }
        setLines(*t.control, lines);
        return true;
    }
    // Pages and controls themselves have no methods with arguments.
    unknown(object, name);
}

bool getIndexed(Dialogs& dialogs, const QString& object, std::span<const Value> index, Value& out) {
    Target t = resolve(dialogs, object);
    // A page, a control without Items or Lines, or more than one index answers false here and does
    // not throw.
    if (!t.control || (t.sub != u"ITEMS" && t.sub != u"LINES") || index.size() != 1)
        return false;
    const QStringList lines = linesOf(*t.control);
    const qint64 i = index[0].toInt();
    // Three items allow 0 to 2; an index of 3 throws.
    if (i < 0 || i >= lines.size())
        throw expr::Error(u"%1[%2]: index out of range"_s.arg(object).arg(i));
    out = Value(lines[i]);
    return true;
}

} // namespace engine::dialog
