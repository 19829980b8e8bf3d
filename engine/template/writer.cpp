#include "engine/template/writer.h"

#include "common/files.h"
#include "engine/template/values.h"

#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

using AttrList = QList<std::pair<QString, QString>>;

// Keeps an attribute list in step with a typed value: an attribute that is present is
// replaced only when its value means something else; an absent one is added unless the value
// is the default.
class Sync {
public:
    explicit Sync(AttrList& list) : list(list) {}

    void str(const QString& key, const QString& value, const QString& def = {}) {
        int i = find(key);
        if (i >= 0) {
            if (list[i].second != value)
                list[i].second = value;
        } else if (value != def) {
            list.append({key, value});
        }
    }
    void num(const QString& key, double value, double def) {
        int i = find(key);
        if (i >= 0) {
            bool ok = false;
            double old = parseNumber(list[i].second, 0, &ok);
            if (!ok || std::abs(old - value) > 1e-6)
                list[i].second = formatNumber(value);
        } else if (std::abs(value - def) > 1e-9) {
            list.append({key, formatNumber(value)});
        }
    }
    void flag(const QString& key, bool value, bool def) {
        int i = find(key);
        if (i >= 0) {
            if (parseBool(list[i].second, !value) != value)
                list[i].second = value ? u"True"_s : u"False"_s;
        } else if (value != def) {
            list.append({key, value ? u"True"_s : u"False"_s});
        }
    }
    void color(const QString& key, const QColor& value, const QColor& def) {
        int i = find(key);
        if (i >= 0) {
            if (parseColor(list[i].second) != value)
                list[i].second = QString::number(colorToInt(value));
        } else if (value != def) {
            list.append({key, QString::number(colorToInt(value))});
        }
    }
    void enumeration(const QString& key, int value, const QStringList& names, int def) {
        int i = find(key);
        if (i >= 0) {
            if (parseEnum(list[i].second, names, -1) != value)
                list[i].second = names.value(value);
        } else if (value != def) {
            list.append({key, names.value(value)});
        }
    }
    void remove(const QString& key) {
        int i = find(key);
        if (i >= 0)
            list.removeAt(i);
    }
    int find(const QString& key) const {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].first == key)
                return i;
        return -1;
    }

private:
    AttrList& list;
};

void syncFont(Sync& s, const FontSpec& f) {
    FontSpec d;
    s.str(u"Font.Name"_s, f.name, d.name);
    s.num(u"Font.Height"_s, f.height, d.height);
    s.num(u"Font.Style"_s, f.style, d.style);
    s.color(u"Font.Color"_s, f.color, d.color);
    s.num(u"Font.Charset"_s, f.charset, d.charset);
}

void syncFrame(Sync& s, const FrameSpec& f) {
    s.num(u"Frame.Typ"_s, f.sides, 0);
    s.num(u"Frame.Width"_s, f.width, 1);
    s.color(u"Frame.Color"_s, f.color, Qt::black);
    s.enumeration(
        u"Frame.Style"_s, int(f.style),
        {u"fsSolid"_s, u"fsDash"_s, u"fsDot"_s, u"fsDashDot"_s, u"fsDashDotDot"_s, u"fsDouble"_s},
        0);
}

void syncFill(Sync& s, const QColor& fill) {
    if (s.find(u"Fill.BackColor"_s) >= 0)
        s.color(u"Fill.BackColor"_s, fill, QColor());
    else
        s.color(u"Color"_s, fill, QColor());
}

void writeRaw(QXmlStreamWriter& w, const RawNode& n) {
    w.writeStartElement(n.tag);
    for (const auto& a : n.attributes)
        w.writeAttribute(a.first, a.second);
    for (const auto& c : n.children)
        writeRaw(w, c);
    w.writeEndElement();
}

void writeAttrs(QXmlStreamWriter& w, const AttrList& list) {
    for (const auto& a : list)
        w.writeAttribute(a.first, a.second);
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o) {
    AttrList list = o.attributes;
    Sync s(list);
    s.str(u"Name"_s, o.name);
    s.num(u"Left"_s, o.left, 0);
    s.num(u"Top"_s, o.top, 0);
    s.num(u"Width"_s, o.width, 0);
    s.num(u"Height"_s, o.height, 0);
    s.flag(u"Visible"_s, o.visible, true);
    s.enumeration(u"ShiftMode"_s, int(o.shiftMode),
                  {u"smDontShift"_s, u"smAlways"_s, u"smWhenOverlapped"_s}, 1);
    s.num(u"Tag"_s, o.tag, 0);
    if (s.find(u"Cursor"_s) >= 0 || o.cursor != 0) {
        int i = s.find(u"Cursor"_s);
        QString old = i >= 0 ? list[i].second : QString();
        int oldValue = old.compare(u"crHandPoint", Qt::CaseInsensitive) == 0 ? -21 : old.toInt();
        if (i < 0 || oldValue != o.cursor)
            s.str(u"Cursor"_s, o.cursor == -21 ? u"crHandPoint"_s : QString::number(o.cursor));
    }
    s.str(u"OnBeforePrint"_s, o.onBeforePrint);
    s.str(u"OnAfterPrint"_s, o.onAfterPrint);
    s.str(u"OnAfterData"_s, o.onAfterData);
    s.str(u"DataField"_s, o.dataField);
    if (o.kind == ObjectKind::Unsupported || o.kind == ObjectKind::Custom ||
        o.kind == ObjectKind::Subreport) {
        // left as read
    } else {
        syncFrame(s, o.frame);
        if (o.kind != ObjectKind::Line)
            syncFill(s, o.fill);
    }
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo: {
        syncFont(s, o.font);
        s.flag(u"ParentFont"_s, o.parentFont, true);
        QString text = o.text;
        text.replace(u"\n"_s, u"\r\n"_s);
        bool fromField = !o.dataField.isEmpty() &&
                         o.text == u"["_s + o.dataSetName + u".\""_s + o.dataField + u"\"]"_s &&
                         s.find(u"Text"_s) < 0 && s.find(u"Memo.Text"_s) < 0;
        if (!fromField) {
            s.remove(u"Memo.Text"_s);
            s.remove(u"Memo.UTF8"_s);
            s.remove(u"Memo.UTF8W"_s);
            int i = s.find(u"Text"_s);
            if (i >= 0)
                list[i].second = text;
            else
                list.append({u"Text"_s, text});
        }
        s.enumeration(u"HAlign"_s, int(o.hAlign),
                      {u"haLeft"_s, u"haRight"_s, u"haCenter"_s, u"haBlock"_s}, 0);
        s.enumeration(u"VAlign"_s, int(o.vAlign), {u"vaTop"_s, u"vaBottom"_s, u"vaCenter"_s}, 0);
        s.flag(u"WordWrap"_s, o.wordWrap, true);
        s.enumeration(u"StretchMode"_s, int(o.stretchMode),
                      {u"smDontStretch"_s, u"smActualHeight"_s, u"smMaxHeight"_s}, 0);
        s.flag(u"AllowExpressions"_s, o.allowExpressions, true);
        s.flag(u"AllowHTMLTags"_s, o.allowHtmlTags, false);
        s.flag(u"HideZeros"_s, o.hideZeros, false);
        s.num(u"GapX"_s, o.gapX, 2);
        s.num(u"GapY"_s, o.gapY, 1);
        s.num(u"Rotation"_s, o.rotation, 0);
        s.enumeration(u"DisplayFormat.Kind"_s, int(o.format.kind),
                      {u"fkText"_s, u"fkNumeric"_s, u"fkDateTime"_s, u"fkBoolean"_s}, 0);
        s.str(u"DisplayFormat.FormatStr"_s, o.format.formatStr);
        s.str(u"DisplayFormat.DecimalSeparator"_s, o.format.decimalSeparator);
        if (o.highlights.size() == 1 && s.find(u"Highlight.Condition"_s) >= 0) {
            s.str(u"Highlight.Condition"_s, o.highlights[0].condition);
        } else if (!o.highlights.empty() && s.find(u"Highlight.Condition"_s) < 0) {
            const Highlight& h = o.highlights[0];
            s.str(u"Highlight.Condition"_s, h.condition);
            s.color(u"Highlight.Font.Color"_s, h.fontColor, QColor(Qt::red));
            s.color(u"Highlight.Color"_s, h.fillColor, QColor());
            if (h.fontStyle >= 0)
                s.num(u"Highlight.Font.Style"_s, h.fontStyle, -1);
        }
        break;
    }
    case ObjectKind::Line:
        s.flag(u"Diagonal"_s, o.diagonal, false);
        break;
    case ObjectKind::Shape:
        s.enumeration(u"Shape"_s, int(o.shape),
                      {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s, u"skTriangle"_s,
                       u"skDiamond"_s, u"skDiagonal1"_s, u"skDiagonal2"_s},
                      0);
        break;
    case ObjectKind::Picture:
        s.flag(u"Center"_s, o.center, false);
        s.flag(u"Stretched"_s, o.stretched, true);
        s.flag(u"KeepAspectRatio"_s, o.keepAspectRatio, true);
        s.str(u"FileLink"_s, o.fileLink);
        if (s.find(u"Picture.PropData"_s) < 0 && !o.imageData.isEmpty())
            list.append(
                {u"Picture.PropData"_s, QString::fromLatin1(o.imageData.toHex().toUpper())});
        break;
    case ObjectKind::CheckBox:
        s.enumeration(u"CheckStyle"_s, int(o.checkStyle),
                      {u"csCross"_s, u"csCheck"_s, u"csLineCross"_s, u"csPlus"_s}, 0);
        s.str(u"Expression"_s, o.expression);
        s.flag(u"Checked"_s, o.checked, true);
        s.color(u"CheckColor"_s, o.checkColor, Qt::black);
        break;
    case ObjectKind::Custom:
    case ObjectKind::Subreport:
    case ObjectKind::Unsupported:
        break;
    }
    w.writeStartElement(o.className.isEmpty() ? u"TfrxMemoView"_s : o.className);
    writeAttrs(w, list);
    for (const auto& c : o.children)
        writeRaw(w, c);
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter& w, const Band& b) {
    AttrList list = b.attributes;
    Sync s(list);
    s.str(u"Name"_s, b.name);
    s.num(u"Left"_s, b.left, 0);
    s.num(u"Top"_s, b.top, 0);
    s.num(u"Width"_s, b.width, 0);
    s.num(u"Height"_s, b.height, 0);
    s.flag(u"Visible"_s, b.visible, true);
    s.flag(u"Stretched"_s, b.stretched, false);
    s.flag(u"StartNewPage"_s, b.startNewPage, false);
    s.flag(u"KeepTogether"_s, b.keepTogether, false);
    s.flag(u"KeepChild"_s, b.keepChild, false);
    s.flag(u"PrintIfDetailEmpty"_s, b.printIfDetailEmpty, false);
    s.flag(u"KeepFooter"_s, b.keepFooter, false);
    s.flag(u"PrintOnFirstPage"_s, b.printOnFirstPage, true);
    s.flag(u"PrintOnLastPage"_s, b.printOnLastPage, true);
    s.flag(u"ReprintOnNewPage"_s, b.reprintOnNewPage, false);
    s.str(u"Condition"_s, b.condition);
    s.str(u"Child"_s, b.childName);
    if (s.find(u"DataSetName"_s) >= 0 || s.find(u"DataSet"_s) < 0)
        s.str(u"DataSetName"_s, b.dataSetName);
    s.str(u"Filter"_s, b.filter);
    s.num(u"RowCount"_s, b.rowCount, 0);
    s.str(u"OnBeforePrint"_s, b.onBeforePrint);
    s.str(u"OnAfterPrint"_s, b.onAfterPrint);
    s.str(u"OnAfterData"_s, b.onAfterData);
    syncFill(s, b.fill);
    syncFrame(s, b.frame);
    w.writeStartElement(b.className.isEmpty() ? bandClassName(b.kind) : b.className);
    writeAttrs(w, list);
    for (const auto& c : b.children)
        writeRaw(w, c);
    for (const auto& o : b.objects)
        writeObject(w, o);
    w.writeEndElement();
}

void writePage(QXmlStreamWriter& w, const ReportPage& p) {
    AttrList list = p.attributes;
    Sync s(list);
    s.str(u"Name"_s, p.name);
    s.num(u"PaperWidth"_s, p.paperWidth, -1);
    s.num(u"PaperHeight"_s, p.paperHeight, -1);
    s.num(u"PaperSize"_s, p.paperSize, -1);
    s.enumeration(u"Orientation"_s, p.landscape ? 1 : 0, {u"poPortrait"_s, u"poLandscape"_s}, 0);
    s.num(u"LeftMargin"_s, p.leftMargin, -1);
    s.num(u"RightMargin"_s, p.rightMargin, -1);
    s.num(u"TopMargin"_s, p.topMargin, -1);
    s.num(u"BottomMargin"_s, p.bottomMargin, -1);
    s.num(u"Columns"_s, p.columns, 1);
    s.flag(u"TitleBeforeHeader"_s, p.titleBeforeHeader, true);
    s.str(u"OnBeforePrint"_s, p.onBeforePrint);
    w.writeStartElement(u"TfrxReportPage"_s);
    writeAttrs(w, list);
    for (const auto& c : p.children)
        writeRaw(w, c);
    for (const auto& b : p.bands)
        writeBand(w, b);
    for (const auto& o : p.objects)
        writeObject(w, o);
    w.writeEndElement();
}

} // namespace

QByteArray writeTemplate(const Template& t) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(u"1.0"_s, false);
    w.writeStartElement(u"TfrxReport"_s);
    AttrList list = t.attributes;
    Sync s(list);
    // The lists are written as elements below; the binary form would duplicate them.
    s.remove(u"PropData"_s);
    s.str(u"Version"_s, t.version);
    s.str(u"ScriptLanguage"_s, t.scriptLanguage);
    QString script = t.scriptText;
    script.replace(u"\n"_s, u"\r\n"_s);
    s.str(u"ScriptText.Text"_s, script);
    s.str(u"OnStartReport"_s, t.onStartReport);
    s.flag(u"EngineOptions.DoublePass"_s, t.doublePass, false);
    writeAttrs(w, list);
    if (!t.datasets.empty()) {
        w.writeStartElement(u"Datasets"_s);
        for (const auto& d : t.datasets) {
            w.writeStartElement(u"item"_s);
            w.writeAttribute(u"DataSet"_s, d.dataSet);
            w.writeAttribute(u"DataSetName"_s, d.dataSetName);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!t.variables.empty()) {
        w.writeStartElement(u"Variables"_s);
        for (const auto& v : t.variables) {
            w.writeStartElement(u"item"_s);
            w.writeAttribute(u"Name"_s, v.category ? u" "_s + v.name : v.name);
            if (!v.category)
                w.writeAttribute(u"Value"_s, v.value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const auto& e : t.otherElements)
        if (e.tag != u"TfrxDialogPage")
            writeRaw(w, e);
    for (const auto& p : t.pages)
        writePage(w, p);
    for (const auto& e : t.otherElements)
        if (e.tag == u"TfrxDialogPage")
            writeRaw(w, e);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool writeTemplateFile(const Template& t, const QString& path) {
    return common::writeFileAtomically(path, writeTemplate(t));
}

} // namespace engine
