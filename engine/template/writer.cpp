#include "engine/template/writer.h"

#include "common/files.h"
#include "engine/template/values.h"

#include <QXmlStreamWriter>

#include <cmath>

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
                list[i].second = value ? u"True"_qs : u"False"_qs;
        } else if (value != def) {
            list.append({key, value ? u"True"_qs : u"False"_qs});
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
    s.str(u"Font.Name"_qs, f.name, d.name);
    s.num(u"Font.Height"_qs, f.height, d.height);
    s.num(u"Font.Style"_qs, f.style, d.style);
    s.color(u"Font.Color"_qs, f.color, d.color);
    s.num(u"Font.Charset"_qs, f.charset, d.charset);
}

void syncFrame(Sync& s, const FrameSpec& f) {
    s.num(u"Frame.Typ"_qs, f.sides, 0);
    s.num(u"Frame.Width"_qs, f.width, 1);
    s.color(u"Frame.Color"_qs, f.color, Qt::black);
    s.enumeration(u"Frame.Style"_qs, int(f.style),
                  {u"fsSolid"_qs, u"fsDash"_qs, u"fsDot"_qs, u"fsDashDot"_qs, u"fsDashDotDot"_qs,
                   u"fsDouble"_qs},
                  0);
}

void syncFill(Sync& s, const QColor& fill) {
    if (s.find(u"Fill.BackColor"_qs) >= 0)
        s.color(u"Fill.BackColor"_qs, fill, QColor());
    else
        s.color(u"Color"_qs, fill, QColor());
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
    s.str(u"Name"_qs, o.name);
    s.num(u"Left"_qs, o.left, 0);
    s.num(u"Top"_qs, o.top, 0);
    s.num(u"Width"_qs, o.width, 0);
    s.num(u"Height"_qs, o.height, 0);
    s.flag(u"Visible"_qs, o.visible, true);
    s.num(u"Tag"_qs, o.tag, 0);
    if (s.find(u"Cursor"_qs) >= 0 || o.cursor != 0) {
        int i = s.find(u"Cursor"_qs);
        QString old = i >= 0 ? list[i].second : QString();
        int oldValue = old.compare(u"crHandPoint", Qt::CaseInsensitive) == 0 ? -21 : old.toInt();
        if (i < 0 || oldValue != o.cursor)
            s.str(u"Cursor"_qs, o.cursor == -21 ? u"crHandPoint"_qs : QString::number(o.cursor));
    }
    s.str(u"OnBeforePrint"_qs, o.onBeforePrint);
    s.str(u"OnAfterPrint"_qs, o.onAfterPrint);
    s.str(u"OnAfterData"_qs, o.onAfterData);
    s.str(u"DataField"_qs, o.dataField);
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
        s.flag(u"ParentFont"_qs, o.parentFont, true);
        QString text = o.text;
        text.replace(u"\n"_qs, u"\r\n"_qs);
        bool fromField = !o.dataField.isEmpty() &&
                         o.text == u"["_qs + o.dataSetName + u".\""_qs + o.dataField + u"\"]"_qs &&
                         s.find(u"Text"_qs) < 0 && s.find(u"Memo.Text"_qs) < 0;
        if (!fromField) {
            s.remove(u"Memo.Text"_qs);
            s.remove(u"Memo.UTF8"_qs);
            s.remove(u"Memo.UTF8W"_qs);
            int i = s.find(u"Text"_qs);
            if (i >= 0)
                list[i].second = text;
            else
                list.append({u"Text"_qs, text});
        }
        s.enumeration(u"HAlign"_qs, int(o.hAlign),
                      {u"haLeft"_qs, u"haRight"_qs, u"haCenter"_qs, u"haBlock"_qs}, 0);
        s.enumeration(u"VAlign"_qs, int(o.vAlign), {u"vaTop"_qs, u"vaBottom"_qs, u"vaCenter"_qs},
                      0);
        s.flag(u"WordWrap"_qs, o.wordWrap, true);
        s.enumeration(u"StretchMode"_qs, int(o.stretchMode),
                      {u"smDontStretch"_qs, u"smActualHeight"_qs, u"smMaxHeight"_qs}, 0);
        s.flag(u"AllowExpressions"_qs, o.allowExpressions, true);
        s.flag(u"AllowHTMLTags"_qs, o.allowHtmlTags, false);
        s.flag(u"HideZeros"_qs, o.hideZeros, false);
        s.num(u"GapX"_qs, o.gapX, 2);
        s.num(u"GapY"_qs, o.gapY, 1);
        s.num(u"Rotation"_qs, o.rotation, 0);
        s.enumeration(u"DisplayFormat.Kind"_qs, int(o.format.kind),
                      {u"fkText"_qs, u"fkNumeric"_qs, u"fkDateTime"_qs, u"fkBoolean"_qs}, 0);
        s.str(u"DisplayFormat.FormatStr"_qs, o.format.formatStr);
        s.str(u"DisplayFormat.DecimalSeparator"_qs, o.format.decimalSeparator);
        if (o.highlights.size() == 1 && s.find(u"Highlight.Condition"_qs) >= 0) {
            s.str(u"Highlight.Condition"_qs, o.highlights[0].condition);
        } else if (!o.highlights.empty() && s.find(u"Highlight.Condition"_qs) < 0) {
            const Highlight& h = o.highlights[0];
            s.str(u"Highlight.Condition"_qs, h.condition);
            s.color(u"Highlight.Font.Color"_qs, h.fontColor, QColor(Qt::red));
            s.color(u"Highlight.Color"_qs, h.fillColor, QColor());
            if (h.fontStyle >= 0)
                s.num(u"Highlight.Font.Style"_qs, h.fontStyle, -1);
        }
        break;
    }
    case ObjectKind::Line:
        s.flag(u"Diagonal"_qs, o.diagonal, false);
        break;
    case ObjectKind::Shape:
        s.enumeration(u"Shape"_qs, int(o.shape),
                      {u"skRectangle"_qs, u"skRoundRectangle"_qs, u"skEllipse"_qs, u"skTriangle"_qs,
                       u"skDiamond"_qs, u"skDiagonal1"_qs, u"skDiagonal2"_qs},
                      0);
        break;
    case ObjectKind::Picture:
        s.flag(u"Center"_qs, o.center, false);
        s.flag(u"Stretched"_qs, o.stretched, true);
        s.flag(u"KeepAspectRatio"_qs, o.keepAspectRatio, true);
        if (s.find(u"Picture.PropData"_qs) < 0 && !o.imageData.isEmpty())
            list.append(
                {u"Picture.PropData"_qs, QString::fromLatin1(o.imageData.toHex().toUpper())});
        break;
    case ObjectKind::CheckBox:
        s.enumeration(u"CheckStyle"_qs, int(o.checkStyle),
                      {u"csCross"_qs, u"csCheck"_qs, u"csLineCross"_qs, u"csPlus"_qs}, 0);
        s.str(u"Expression"_qs, o.expression);
        s.flag(u"Checked"_qs, o.checked, true);
        s.color(u"CheckColor"_qs, o.checkColor, Qt::black);
        break;
    case ObjectKind::Custom:
    case ObjectKind::Subreport:
    case ObjectKind::Unsupported:
        break;
    }
    w.writeStartElement(o.className.isEmpty() ? u"TfrxMemoView"_qs : o.className);
    writeAttrs(w, list);
    for (const auto& c : o.children)
        writeRaw(w, c);
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter& w, const Band& b) {
    AttrList list = b.attributes;
    Sync s(list);
    s.str(u"Name"_qs, b.name);
    s.num(u"Left"_qs, b.left, 0);
    s.num(u"Top"_qs, b.top, 0);
    s.num(u"Width"_qs, b.width, 0);
    s.num(u"Height"_qs, b.height, 0);
    s.flag(u"Visible"_qs, b.visible, true);
    s.flag(u"Stretched"_qs, b.stretched, false);
    s.flag(u"StartNewPage"_qs, b.startNewPage, false);
    s.flag(u"KeepTogether"_qs, b.keepTogether, false);
    s.flag(u"KeepChild"_qs, b.keepChild, false);
    s.flag(u"PrintIfDetailEmpty"_qs, b.printIfDetailEmpty, false);
    s.flag(u"KeepFooter"_qs, b.keepFooter, false);
    s.flag(u"PrintOnFirstPage"_qs, b.printOnFirstPage, true);
    s.flag(u"PrintOnLastPage"_qs, b.printOnLastPage, true);
    s.flag(u"ReprintOnNewPage"_qs, b.reprintOnNewPage, false);
    s.str(u"Condition"_qs, b.condition);
    s.str(u"Child"_qs, b.childName);
    if (s.find(u"DataSetName"_qs) >= 0 || s.find(u"DataSet"_qs) < 0)
        s.str(u"DataSetName"_qs, b.dataSetName);
    s.str(u"Filter"_qs, b.filter);
    s.num(u"RowCount"_qs, b.rowCount, 0);
    s.str(u"OnBeforePrint"_qs, b.onBeforePrint);
    s.str(u"OnAfterPrint"_qs, b.onAfterPrint);
    s.str(u"OnAfterData"_qs, b.onAfterData);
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
    s.str(u"Name"_qs, p.name);
    s.num(u"PaperWidth"_qs, p.paperWidth, -1);
    s.num(u"PaperHeight"_qs, p.paperHeight, -1);
    s.num(u"PaperSize"_qs, p.paperSize, -1);
    s.enumeration(u"Orientation"_qs, p.landscape ? 1 : 0, {u"poPortrait"_qs, u"poLandscape"_qs}, 0);
    s.num(u"LeftMargin"_qs, p.leftMargin, -1);
    s.num(u"RightMargin"_qs, p.rightMargin, -1);
    s.num(u"TopMargin"_qs, p.topMargin, -1);
    s.num(u"BottomMargin"_qs, p.bottomMargin, -1);
    s.num(u"Columns"_qs, p.columns, 1);
    s.flag(u"TitleBeforeHeader"_qs, p.titleBeforeHeader, true);
    s.str(u"OnBeforePrint"_qs, p.onBeforePrint);
    w.writeStartElement(u"TfrxReportPage"_qs);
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
    w.writeStartDocument(u"1.0"_qs, false);
    w.writeStartElement(u"TfrxReport"_qs);
    AttrList list = t.attributes;
    Sync s(list);
    // The lists are written as elements below; the binary form would duplicate them.
    s.remove(u"PropData"_qs);
    s.str(u"Version"_qs, t.version);
    s.str(u"ScriptLanguage"_qs, t.scriptLanguage);
    QString script = t.scriptText;
    script.replace(u"\n"_qs, u"\r\n"_qs);
    s.str(u"ScriptText.Text"_qs, script);
    s.str(u"OnStartReport"_qs, t.onStartReport);
    s.flag(u"EngineOptions.DoublePass"_qs, t.doublePass, false);
    writeAttrs(w, list);
    if (!t.datasets.empty()) {
        w.writeStartElement(u"Datasets"_qs);
        for (const auto& d : t.datasets) {
            w.writeStartElement(u"item"_qs);
            w.writeAttribute(u"DataSet"_qs, d.dataSet);
            w.writeAttribute(u"DataSetName"_qs, d.dataSetName);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (!t.variables.empty()) {
        w.writeStartElement(u"Variables"_qs);
        for (const auto& v : t.variables) {
            w.writeStartElement(u"item"_qs);
            w.writeAttribute(u"Name"_qs, v.category ? u" "_qs + v.name : v.name);
            if (!v.category)
                w.writeAttribute(u"Value"_qs, v.value);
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
