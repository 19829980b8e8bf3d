/*
 * Drives a whole designer window through actions, mouse, keys, drag events and property edits,
 * then checks the template behind it and the file it saves. A fixture writes a small price list
 * template into a temporary directory and hands the window that path with an in-memory data
 * source. Helpers turn object and band names into view points, so that events land where the thing
 * is at that moment. Effects are read back through the document and, where they must persist,
 * through a save and a new read of the file. Property edits may take effect only once the event
 * loop runs, so their checks wait. Modal dialogs block their caller, hence the zero timers armed
 * before the call that opens them.
 */
#include "engine/designer/data_tree.h"
#include "engine/designer/designer_window.h"
#include "engine/designer/page_canvas.h"
#include "engine/designer/property_grid.h"
#include "engine/designer/template_edits.h"
#include "engine/designer/text_editor.h"
#include "engine/report.h"
#include "engine/template/reader.h"
#include "testsupport/application_environment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace engine;
using namespace engine::designer;

namespace {

// A title and a data band with one memo over the rows of a price list.
const char* const priceList = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets><item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/></Datasets>
  <Variables><item Name="titul" Value="''"/></Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="20" Width="718.1107" Height="40">
      <TfrxMemoView Name="MemoTitul" Left="0" Top="0" Width="400" Height="24" Font.Height="-16" Font.Name="Arial" Text="[titul]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Left="0" Top="100" Width="718.1107" Height="24" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="MemoNazev" Left="0" Top="0" Width="200" Height="20" Font.Height="-13" Font.Name="Arial" Text="[frxDBDataset1.&#34;NAZEV&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Pictures go here and not into the fixture's temporary directory, which is deleted with the test;
// without the environment variable they land in the current directory.
QString binaryDir() {
    return qEnvironmentVariable("PREHLEDY_BINARY_DIR", QDir::currentPath());
}

// The texts of the prepared pages, one string.
QString pageTexts(const Report& report) {
    // The separator keeps the texts of neighbouring items apart, so a search for "Matice M6" can
    // match only within one item and not across two that happen to follow each other.
    QStringList out;
    for (int i = 0; i < report.pages().count(); ++i)
        for (const PageItem& it : report.pages().page(i)->items)
            out << it.text;
    return out.join(u'|');
}

// The framework builds a new fixture for each test, so a test may save, rename or delete in its
// template without touching the next one's. Expected numbers below start from the template above:
// MemoNazev sits at 0, 0 of the data band and is 200 by 20, MemoTitul sits at 0, 0 of the title
// band and is 400 by 24.
class DesignerWindowTest : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the tests can rely on the file
    // being there. The file object closes at the end of the function, which flushes the template
    // to disk before a window reads it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"sesta.fr3"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(priceList);
    }

    // The input points at the fixture's rows without owning them. They are a member, so they
    // outlive a window made inside a test body. The variable's value carries quotes of its own,
    // like the '' it has in the template.
    DesignInput input() {
        DesignInput in;
        in.templatePath = path;
        in.sources = {{u"frxDBDataset1"_s, &rows}};
        in.variables = {{u"titul"_s, u"'Ceník'"_s}};
        return in;
    }

    // The view point at the middle of an object, or at a point of the page.
    QPoint viewPointOf(DesignerWindow& w, const QString& name, QPointF offset = {0.5, 0.5}) {
        // The offset is a fraction of the object's size, not pixels: {0.5, 0.5} is the middle, {1,
        // 1} the bottom right corner, {0, 1} the bottom left. An object's place is relative to its
        // band, so the band's index is needed to get its rectangle on the page. The result holds
        // for the current position and zoom only; ask again after a move or a resize.
        const auto place = findObjectPlace(w.document().report(), name);
        EXPECT_TRUE(place.has_value());
        const QRectF r =
            objectRect(w.document().page(), place->band, objectAt(w.document().report(), *place));
        return w.canvas()
            ->toView(r.topLeft() + QPointF(r.width() * offset.x(), r.height() * offset.y()))
            .toPoint();
    }
    // A view point at (x, y) page pixels from the top left of a band.
    QPoint bandPoint(DesignerWindow& w, const QString& band, double x, double y) {
        const ReportPage& page = w.document().page();
        // Bands are looked up by name because their index shifts as others are added. The point is
        // counted from the band's corner in page pixels and only then mapped to the view, so it
        // does not depend on the zoom.
        const int b = findBandIndex(page, band);
        EXPECT_GE(b, 0);
        return w.canvas()
            ->toView(bandRect(page, page.bands[size_t(b)]).topLeft() + QPointF(x, y))
            .toPoint();
    }
    // The object must exist, since the place found is used unchecked. The reference points into
    // the document's template, so fetch it again after an edit or an undo instead of keeping it;
    // the tests call this anew for nearly each check.
    const ReportObject& object(DesignerWindow& w, const QString& name) {
        return objectAt(w.document().report(), *findObjectPlace(w.document().report(), name));
    }

    // Removed with its contents when the fixture is destroyed, together with the template and
    // whatever else a test puts beside it.
    QTemporaryDir dir;
    QString path;
    // Three rows, so an object of the data band is printed three times.
    MemoryDataSource rows{{u"NAZEV"_s, u"CENA"_s},
                          {{u"Šroub M6"_s, 1.5}, {u"Matice M6"_s, 0.8}, {u"Podložka"_s, 0.2}}};
};

} // namespace

// Dropping a field of the data tree on a band makes a memo bound to it; the saved file
// prints the field's values.
TEST_F(DesignerWindowTest, DroppedFieldBecomesABoundMemoThatPrints) {
    // The drag is played by hand: take the data from the tree, then send enter, move and drop to
    // the canvas in the order Qt would.
    DesignerWindow w(input());
    w.show();
    QTreeWidgetItem* field = w.dataTree()->findItem(u"frxDBDataset1"_s, u"CENA"_s);
    ASSERT_NE(field, nullptr);
    // The model's own mimeData() is used so that the canvas gets just what a real drag from the
    // tree carries. The caller owns the result; it has to live until the last drop event below, as
    // the events only point to it.
    std::unique_ptr<QMimeData> mime(
        w.dataTree()->model()->mimeData({w.dataTree()->indexFromItem(field)}));
    ASSERT_NE(mime, nullptr);

    // The cast serves the lookup alone, nothing is written through it. The reference is used up in
    // the next statement, before the drop changes the band.
    const Band& data = *const_cast<Template&>(w.document().report()).findBand(u"MasterData1"_s);
    const QPoint at = w.canvas()
                          ->toView(bandRect(w.document().page(), data).topLeft() + QPointF(302, 3))
                          .toPoint();
    // sendEvent() delivers at once, so acceptance can be checked on the next line. Qt sends moves
    // and the drop only to a widget that took the enter event, which is why each stage is asserted
    // before the next one.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.canvas(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.canvas(), &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.canvas(), &drop);
    ASSERT_TRUE(drop.isAccepted());

    // The new memo gets the first free name and is left as the only selected object.
    ASSERT_EQ(w.document().selectedObjects(), QStringList{u"Memo1"_s});
    const ReportObject& memo = object(w, u"Memo1"_s);
    // The expression in the text is what prints; the data set and the field are also kept on their
    // own and must agree with it.
    EXPECT_EQ(memo.text, u"[frxDBDataset1.\"CENA\"]"_s);
    EXPECT_EQ(memo.dataSetName, u"frxDBDataset1"_s);
    EXPECT_EQ(memo.dataField, u"CENA"_s);
    EXPECT_DOUBLE_EQ(memo.left, 304); // snapped to the grid
    EXPECT_DOUBLE_EQ(memo.top, 4);
    // Index 1 is the data band, as the title is band 0 of the page.
    EXPECT_EQ(findObjectPlace(w.document().report(), u"Memo1"_s)->band, 1);

    // A drop beside every band is refused.
    QDropEvent outside(QPoint(3, 3), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.canvas(), &outside);
    EXPECT_FALSE(outside.isAccepted());

    // The designer's preview shows the data.
    const std::unique_ptr<Report> preview = w.prepareReport();
    // The title's text can only come from the variable passed in with the input, because the file
    // itself holds an empty string for it.
    EXPECT_TRUE(pageTexts(*preview).contains(u"Ceník"_s));
    EXPECT_TRUE(pageTexts(*preview).contains(u"Matice M6"_s));
    // The decimal separator may be a point or a comma, depending on the locale the test runs in.
    EXPECT_TRUE(pageTexts(*preview).contains(u"0.8"_s) || pageTexts(*preview).contains(u"0,8"_s));

    ASSERT_TRUE(w.save());
    EXPECT_FALSE(w.document().isModified());
    // A separate report is loaded from the file and given the rows only. What it prints therefore
    // comes from what was saved and not from the state of the window.
    Report printed;
    printed.loadFromFile(path);
    printed.setDataSource(u"frxDBDataset1"_s, &rows);
    ASSERT_TRUE(printed.prepare());
    const ReportObject* saved = printed.findObject(u"Memo1"_s);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->dataField, u"CENA"_s);
    // The drop set no font, so these are the defaults given to a new memo, and they have to reach
    // the file.
    EXPECT_EQ(saved->font.name, u"Tahoma"_s);
    EXPECT_EQ(saved->font.charset, 238);
    // One item named Memo1 per row of the source: Šroub, Matice and Podložka make 3.
    int prices = 0;
    for (const PageItem& it : printed.pages().page(0)->items)
        if (it.name == u"Memo1"_s)
            ++prices;
    EXPECT_EQ(prices, 3);
}

// The mouse moves and resizes on the grid, the keys move by the grid (Ctrl: one pixel) and
// resize with Shift; undo and redo walk every step.
TEST_F(DesignerWindowTest, MouseAndKeysMoveAndResizeWithUndo) {
    DesignerWindow w(input());
    w.show();
    PageCanvas* canvas = w.canvas();
    const QPoint centre = viewPointOf(w, u"MemoNazev"_s);
    // Selecting is not an edit: this click adds nothing to the undo stack counted further down.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre);
    ASSERT_EQ(w.document().selectedObjects(), QStringList{u"MemoNazev"_s});

    // Drag 41 px right and 2 down at 100 %: lands on the grid, 40 right and none down.
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre);
    // Two moves within one press and release make a single undo step. The total travel is what
    // counts: 0 + 41 snaps to 40, the nearest multiple of 4, and 0 + 1 falls back to 0.
    QTest::mouseMove(canvas, centre + QPoint(20, 1));
    QTest::mouseMove(canvas, centre + QPoint(41, 1));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre + QPoint(41, 1));
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).left, 40);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).top, 0);

    // The bottom right handle: 30 wider, 7 -> 8 taller.
    const QPoint corner = viewPointOf(w, u"MemoNazev"_s, {1, 1});
    // The corner is taken after the drag, as the handle moved with the memo. Width 200 + 30 = 230
    // snaps to 232 and height 20 + 7 = 27 to 28, while the left edge has to stay at 40.
    QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
    QTest::mouseMove(canvas, corner + QPoint(30, 7));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(30, 7));
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).width, 232);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).height, 28);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).left, 40);

    // Key events below are meant for the canvas, so it takes the focus first. From 40 one grid
    // step right gives 44, Ctrl moves the top by 1 past the grid, and Shift with Left takes 4 off
    // the width of 232.
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).left, 44);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).top, 1);
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).width, 228);

    QUndoStack& undo = w.document().undoStack();
    // One step each for the drag, the resize and the three keys.
    EXPECT_EQ(undo.count(), 5);
    // The two undos take back the last two keys: the width returns from 228 to 232 and the top
    // from 1 to 0.
    w.action(u"undo"_s)->trigger();
    w.action(u"undo"_s)->trigger();
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).width, 232);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).top, 0);
    // Undoing down to the bottom reaches the state that was loaded, so the document must count as
    // unmodified again; one redo makes it modified.
    while (undo.canUndo())
        undo.undo();
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).left, 0);
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).width, 200);
    EXPECT_FALSE(w.document().isModified());
    w.action(u"redo"_s)->trigger();
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev"_s).left, 40);
    EXPECT_TRUE(w.document().isModified());
    // The selection survives undo and redo.
    EXPECT_EQ(w.document().selectedObjects(), QStringList{u"MemoNazev"_s});

    // Dragged over the title band, the memo becomes the title's.
    const QPoint from = viewPointOf(w, u"MemoNazev"_s, {0, 0});
    // A point 4 px below the title memo's bottom edge, at 24 + 4 = 28 of the band's 40, so the
    // memo's new top left corner is still inside the title band.
    const QPoint to = viewPointOf(w, u"MemoTitul"_s, {0, 1}) + QPoint(0, 4);
    // Press and release are both shifted by the same 2 px. That puts the press inside the memo
    // instead of on its very corner, and leaves the distance travelled unchanged.
    QTest::mousePress(canvas, Qt::LeftButton, {}, from + QPoint(2, 2));
    QTest::mouseMove(canvas, to + QPoint(2, 2));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to + QPoint(2, 2));
    EXPECT_EQ(findObjectPlace(w.document().report(), u"MemoNazev"_s)->band, 0);
}

// Shift+click and the rubber band select; alignment and same size follow the first object.
TEST_F(DesignerWindowTest, SelectionAlignsAndTakesTheAnchorsSize) {
    DesignerWindow w(input());
    w.show();
    // The new object goes into the selected band, so the band has to be chosen first.
    w.document().selectBand(u"MasterData1"_s);
    w.addObject(int(NewObject::Memo)); // into the data band, at its top left
    ASSERT_EQ(w.document().selectedObjects(), QStringList{u"Memo1"_s});
    // Moved 300 px right, clear of the 200 px wide MemoNazev; otherwise the two would overlap and
    // the clicks below could not tell them apart. The 2 px down give the later alignment of the
    // tops something to correct.
    w.canvas()->nudge(300, 2, false);
    // Alignment needs at least two objects, and so far only one is selected.
    EXPECT_FALSE(w.action(u"alignLeft"_s)->isEnabled());

    QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, viewPointOf(w, u"MemoNazev"_s));
    QTest::mouseClick(w.canvas(), Qt::LeftButton, Qt::ShiftModifier, viewPointOf(w, u"Memo1"_s));
    // The order of the names matters: the first one selected is the anchor the others are fitted
    // to.
    EXPECT_EQ(w.document().selectedObjects(), (QStringList{u"MemoNazev"_s, u"Memo1"_s}));
    EXPECT_TRUE(w.action(u"alignLeft"_s)->isEnabled());
    // Top goes from 2 to MemoNazev's 0 and the left stays at 300. Then the size becomes
    // MemoNazev's 200 by 20, and at last the left edge becomes 0.
    w.action(u"alignTop"_s)->trigger();
    EXPECT_DOUBLE_EQ(object(w, u"Memo1"_s).top, 0);
    EXPECT_DOUBLE_EQ(object(w, u"Memo1"_s).left, 300);
    w.action(u"sameSize"_s)->trigger();
    EXPECT_DOUBLE_EQ(object(w, u"Memo1"_s).width, 200);
    EXPECT_DOUBLE_EQ(object(w, u"Memo1"_s).height, 20);
    w.action(u"alignLeft"_s)->trigger();
    EXPECT_DOUBLE_EQ(object(w, u"Memo1"_s).left, 0);

    // Shift+click takes an object out again.
    QTest::mouseClick(w.canvas(), Qt::LeftButton, Qt::ShiftModifier, viewPointOf(w, u"Memo1"_s));
    EXPECT_EQ(w.document().selectedObjects(), QStringList{u"MemoNazev"_s});

    // A rubber band from the page's corner over the title takes the title's memo only.
    const QPoint start = w.canvas()->toView(QPointF(2, 2)).toPoint();
    // The band ends in the middle of the title's memo, so it is enough for an object to be
    // touched; it need not be enclosed.
    const QPoint end = viewPointOf(w, u"MemoTitul"_s);
    QTest::mousePress(w.canvas(), Qt::LeftButton, {}, start);
    QTest::mouseMove(w.canvas(), end);
    QTest::mouseRelease(w.canvas(), Qt::LeftButton, {}, end);
    EXPECT_EQ(w.document().selectedObjects(), QStringList{u"MemoTitul"_s});
}

// The grid speaks Czech: captions, the words of the choices, colours as swatches, sizes in
// millimetres or pixels; the file gets its own values.
TEST_F(DesignerWindowTest, PropertyGridNamesAndShowsInCzechAndWritesTheFilesValues) {
    DesignerWindow w(input());
    w.show();
    w.document().selectObjects({u"MemoNazev"_s});
    PropertyGrid* grid = w.properties();
    QStringList captions;
    // Column 0 holds the captions and column 1 the editors.
    for (int r = 0; r < grid->rowCount(); ++r)
        captions << grid->item(r, 0)->text();
    for (const char16_t* c : {u"Vlevo", u"Šířka", u"Zarovnání vodorovně", u"Roztažení",
                              u"Barva výplně", u"Rámeček vlevo", u"Písmo"})
        EXPECT_TRUE(captions.contains(QString::fromUtf16(c)))
            << QString::fromUtf16(c).toStdString();
    for (const QString& c : captions)
        EXPECT_FALSE(c.contains(u'.')) << c.toStdString(); // no "Font.Name" and the like

    const struct {
        const char16_t* key;
        const char16_t* fileValue;
        const char16_t* shown;
    } choices[] = {{u"HAlign", u"haCenter", u"na střed"},
                   {u"HAlign", u"haBlock", u"do bloku"},
                   {u"VAlign", u"vaBottom", u"dolů"},
                   {u"StretchMode", u"smMaxHeight", u"do výšky pásu"},
                   {u"DisplayFormat.Kind", u"fkDateTime", u"datum a čas"}};
    // HAlign is set twice, so haBlock is the value that stands at the end and is looked for in the
    // saved file.
    for (const auto& c : choices) {
        const QString key = QString::fromUtf16(c.key);
        ASSERT_TRUE(grid->setValue(key, QString::fromUtf16(c.fileValue)));
        // setValue() only tells whether the edit was taken up; the document may follow after the
        // event loop has run, so the check is repeated until it holds or times out.
        QTRY_COMPARE(grid->value(key), QString::fromUtf16(c.fileValue));
        EXPECT_EQ(grid->shownValue(key), QString::fromUtf16(c.shown));
        for (int r = 0; r < grid->rowCount(); ++r) {
            // The row is found by the property's key, kept as user data on the caption's item, and
            // not by the translated caption.
            if (grid->item(r, 0)->data(Qt::UserRole).toString() == key) {
                EXPECT_EQ(qobject_cast<QComboBox*>(grid->cellWidget(r, 1))->currentText(),
                          QString::fromUtf16(c.shown));
            }
        }
    }

    // 200 px wide: 52,92 mm; typing 50 mm writes 188.98 px, in pixels mode 210 is 210 px.
    EXPECT_EQ(grid->unit(), PropertyGrid::Unit::Millimetres);
    // At 96 px and 25.4 mm to the inch, 200 px are 200 * 25.4 / 96 = 52.917 mm, shown with two
    // decimals and a comma.
    EXPECT_EQ(grid->shownValue(u"Width"_s), u"52,92 mm"_s);
    ASSERT_TRUE(grid->typeValue(u"Width"_s, u"50"_s));
    // The tolerance is far smaller than the two decimals shown, so this also proves that the exact
    // 188.976 px are stored and not the rounded 188.98.
    QTRY_VERIFY(std::abs(object(w, u"MemoNazev"_s).width - 50 * 96 / 25.4) < 1e-6);
    // Entry 0 of the box is millimetres and entry 1 pixels. Switching changes what is shown and
    // how typed numbers are read, not the stored width.
    w.unitBox()->setCurrentIndex(1);
    EXPECT_EQ(grid->unit(), PropertyGrid::Unit::Pixels);
    EXPECT_EQ(grid->shownValue(u"Width"_s), u"188,98 px"_s);
    ASSERT_TRUE(grid->typeValue(u"Width"_s, u"210"_s));
    QTRY_COMPARE(object(w, u"MemoNazev"_s).width, 210.0);
    w.unitBox()->setCurrentIndex(0);

    // A colour: a swatch beside its text.
    ASSERT_TRUE(grid->setValue(u"Color"_s, u"#FF0000"_s));
    QTRY_COMPARE(object(w, u"MemoNazev"_s).fill, QColor(Qt::red));
    QToolButton* swatch = nullptr;
    // The swatch button sits inside the cell's editor, so it is searched for by its object name
    // among the editor's children.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->data(Qt::UserRole).toString() == u"Color"_s)
            swatch = grid->cellWidget(r, 1)->findChild<QToolButton*>(u"swatch"_s);
    ASSERT_NE(swatch, nullptr);
    const QImage shown = swatch->icon().pixmap(16, 16).toImage();
    // The middle pixel of the 16 by 16 icon, away from any frame around the colour.
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red));

    // What is saved is the file's own: haCenter... as written by the template writer.
    ASSERT_TRUE(w.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString file = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(file.contains(u"HAlign=\"haBlock\""_s)) << file.toStdString();
    EXPECT_TRUE(file.contains(u"StretchMode=\"smMaxHeight\""_s));
    EXPECT_FALSE(file.contains(u"do bloku"_s));
    const QString pictures = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures/"_s;
    // Saving a picture does not create missing directories, so the path is made first.
    QDir().mkpath(pictures);
    w.resize(1200, 760);
    // Lets the resize and the layout take effect before the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(pictures + u"engine-designer.png"_s));
}

// The grid edits every selected object in one step; bands and the page have their own rows.
TEST_F(DesignerWindowTest, PropertyGridEditsTheSelection) {
    DesignerWindow w(input());
    w.show();
    w.document().selectObjects({u"MemoNazev"_s, u"MemoTitul"_s});
    PropertyGrid* grid = w.properties();
    EXPECT_FALSE(grid->keys().contains(u"Name"_s)); // names are one object's
    EXPECT_EQ(grid->value(u"Font.Name"_s), u"Arial"_s);
    EXPECT_EQ(grid->value(u"Font.Size"_s), QString()); // 13 and 16: they differ
    ASSERT_TRUE(grid->setValue(u"Font.Bold"_s, u"True"_s));
    // Bold is the bit 1 of the style, and neither memo had a style set before.
    QTRY_COMPARE(object(w, u"MemoTitul"_s).font.style, 1);
    EXPECT_EQ(object(w, u"MemoNazev"_s).font.style, 1);
    // Two objects changed, yet a single undo has to take the edit back from both.
    EXPECT_EQ(w.document().undoStack().count(), 1);

    w.document().selectObjects({u"MemoNazev"_s});
    ASSERT_TRUE(grid->setValue(u"HAlign"_s, u"haRight"_s));
    QTRY_COMPARE(int(object(w, u"MemoNazev"_s).hAlign), int(HAlign::Right));
    ASSERT_TRUE(grid->setValue(u"Color"_s, u"#FFFF00"_s));
    QTRY_COMPARE(object(w, u"MemoNazev"_s).fill, QColor(Qt::yellow));
    // Four edits are sent without waiting in between. Only the last one is awaited; the checks
    // after it expect the earlier ones to have been applied by then.
    ASSERT_TRUE(grid->setValue(u"DisplayFormat.Kind"_s, u"fkNumeric"_s));
    ASSERT_TRUE(grid->setValue(u"DisplayFormat.FormatStr"_s, u"%2.2n"_s));
    ASSERT_TRUE(grid->setValue(u"StretchMode"_s, u"smActualHeight"_s));
    ASSERT_TRUE(grid->setValue(u"Highlight.Condition"_s, u"<Line#> mod 2 = 0"_s));
    QTRY_COMPARE(object(w, u"MemoNazev"_s).highlights.size(), size_t(1));
    EXPECT_EQ(object(w, u"MemoNazev"_s).format.formatStr, u"%2.2n"_s);
    EXPECT_EQ(object(w, u"MemoNazev"_s).stretchMode, StretchMode::ActualHeight);
    ASSERT_TRUE(grid->setValue(u"Name"_s, u"MemoZbozi"_s));
    QTRY_VERIFY(findObjectPlace(w.document().report(), u"MemoZbozi"_s).has_value());
    // The selection is held by name, so it has to follow a rename or it would point to an object
    // that is gone.
    EXPECT_EQ(w.document().selectedObjects(), QStringList{u"MemoZbozi"_s});
    // A text of several lines is edited in the text editor, not flattened in the grid.
    w.document().edit(u"two lines"_s,
                      [](Template& t) { t.findObject(u"MemoTitul"_s)->text = u"a\nb"_s; });
    w.document().selectObjects({u"MemoTitul"_s});
    EXPECT_FALSE(grid->setValue(u"Text"_s, u"a b"_s));
    EXPECT_EQ(object(w, u"MemoTitul"_s).text, u"a\nb"_s);
    w.document().selectObjects({u"MemoZbozi"_s});
    // A name that is taken is refused.
    ASSERT_TRUE(grid->setValue(u"Name"_s, u"MemoTitul"_s));
    // setValue() accepted the text, and the refusal comes later in the event loop. The wait gives
    // the rename time to happen if it wrongly were to; there is no change to wait for.
    QTest::qWait(20);
    EXPECT_TRUE(findObjectPlace(w.document().report(), u"MemoZbozi"_s).has_value());

    // A band: its height and data set; the bands below move down.
    Template& t = const_cast<Template&>(w.document().report());
    // Kept as a number, not as a reference, so that it still holds the old position after the
    // height goes from 40 to 90.
    const double dataTop = t.findBand(u"MasterData1"_s)->top;
    w.document().selectBand(u"ReportTitle1"_s);
    EXPECT_FALSE(grid->keys().contains(u"DataSet"_s));
    ASSERT_TRUE(grid->setValue(u"Height"_s, u"90"_s));
    QTRY_COMPARE(const_cast<Template&>(w.document().report()).findBand(u"ReportTitle1"_s)->height,
                 90.0);
    EXPECT_GT(const_cast<Template&>(w.document().report()).findBand(u"MasterData1"_s)->top,
              dataTop);
    w.document().selectBand(u"MasterData1"_s);
    EXPECT_EQ(grid->value(u"DataSet"_s), u"frxDBDataset1"_s);
    ASSERT_TRUE(grid->setValue(u"PrintIfDetailEmpty"_s, u"True"_s));
    QTRY_VERIFY(const_cast<Template&>(w.document().report())
                    .findBand(u"MasterData1"_s)
                    ->printIfDetailEmpty);

    // Nothing selected: the page.
    w.document().clearSelection();
    ASSERT_TRUE(grid->setValue(u"Orientation"_s, u"poLandscape"_s));
    QTRY_VERIFY(w.document().page().landscape);
    // Turning the page swaps 210 by 297 into 297 by 210. Less the two margins of 10, the bands
    // widen from 190 mm to 277 mm, about 1046.9 px.
    EXPECT_EQ(w.document().page().paperWidth, 297);
    EXPECT_NEAR(const_cast<Template&>(w.document().report()).findBand(u"MasterData1"_s)->width,
                mmToPixels(277), 0.01);
}

// Cut, copy, paste and delete, bands included; a pasted copy gets a name of its own.
TEST_F(DesignerWindowTest, ClipboardAndDelete) {
    DesignerWindow w(input());
    w.show();
    w.document().selectObjects({u"MemoNazev"_s});
    w.action(u"copy"_s)->trigger();
    w.action(u"paste"_s)->trigger();
    ASSERT_EQ(w.document().selectedObjects(), QStringList{u"MemoNazev1"_s});
    // The copy is put 8 px to the right of the original's 0, so that it does not hide it.
    EXPECT_DOUBLE_EQ(object(w, u"MemoNazev1"_s).left, 8);
    EXPECT_EQ(object(w, u"MemoNazev1"_s).text, object(w, u"MemoNazev"_s).text);

    w.action(u"cut"_s)->trigger();
    EXPECT_FALSE(findObjectPlace(w.document().report(), u"MemoNazev1"_s));
    // Pasting goes into the selected band, not into the one the object was cut from.
    w.document().selectBand(u"ReportTitle1"_s);
    w.action(u"paste"_s)->trigger(); // its name is free again: kept, into the title
    EXPECT_EQ(findObjectPlace(w.document().report(), u"MemoNazev1"_s)->band, 0);

    w.document().selectBand(u"MasterData1"_s);
    w.action(u"delete"_s)->trigger();
    // Deleting a band takes its objects along, and one undo has to bring back both.
    EXPECT_EQ(w.document().page().bands.size(), 1u);
    EXPECT_FALSE(findObjectPlace(w.document().report(), u"MemoNazev"_s));
    w.action(u"undo"_s)->trigger();
    EXPECT_EQ(w.document().page().bands.size(), 2u);
    EXPECT_TRUE(findObjectPlace(w.document().report(), u"MemoNazev"_s));
}

// Every kind of band and object can be added; the file keeps them.
TEST_F(DesignerWindowTest, AddsEveryBandAndObjectKind) {
    DesignerWindow w(input());
    w.show();
    for (BandKind kind : bandKinds()) {
        // The action is named after the band's class without its first four letters:
        // TfrxMasterData gives insertBand_MasterData.
        QAction* a = w.action(u"insertBand_"_s + bandClassName(kind).mid(4));
        ASSERT_NE(a, nullptr) << bandClassName(kind).toStdString();
        a->trigger();
    }
    w.document().selectBand(u"MasterData1"_s);
    for (const QString& key :
         {u"Memo"_s, u"Line"_s, u"Shape"_s, u"Picture"_s, u"Barcode"_s, u"Chart"_s}) {
        w.document().selectBand(u"MasterData1"_s);
        // The tool is armed; the click on the data band puts the object there.
        w.action(u"insertObject_"_s + key)->trigger();
        ASSERT_TRUE(w.canvas()->armed());
        // 500 px from the band's left edge is well clear of MemoNazev. The tool serves one click,
        // hence the check that it is disarmed afterwards.
        QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, bandPoint(w, u"MasterData1"_s, 500, 2));
        EXPECT_FALSE(w.canvas()->armed());
    }
    ASSERT_TRUE(w.save());
    ReadResult read = readTemplateFile(path);
    const ReportPage& page = read.report.pages.front();
    // The two bands of the template plus one for each kind added.
    EXPECT_EQ(page.bands.size(), 2u + size_t(bandKinds().size()));
    QStringList classes;
    for (const ReportObject& o : read.report.findBand(u"MasterData1"_s)->objects)
        classes << o.className;
    // MemoNazev comes first and the six new objects follow in the order they were placed, as the
    // file keeps the order of the objects within a band.
    EXPECT_EQ(classes, (QStringList{u"TfrxMemoView"_s, u"TfrxMemoView"_s, u"TfrxLineView"_s,
                                    u"TfrxShapeView"_s, u"TfrxPictureView"_s, u"TfrxBarCodeView"_s,
                                    u"TfrxChartView"_s}));
    // Still a template that prepares.
    Report r;
    r.loadFromFile(path);
    r.setDataSource(u"frxDBDataset1"_s, &rows);
    EXPECT_TRUE(r.prepare());
}

// The script tab edits the template's script as one undoable step.
TEST_F(DesignerWindowTest, ScriptTabEditsTheScript) {
    DesignerWindow w(input());
    w.show();
    QTabBar* tabs = w.pageTabs();
    // One tab for the page and the script's tab after it.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), u"Skript"_s);
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(w.scriptEditor()->isVisible());
    w.scriptEditor()->setPlainText(u"begin\n  Set('titul', 'x');\nend."_s);
    // Leaving the script tab is what carries the typed text over into the document.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(w.document().report().scriptText, u"begin\n  Set('titul', 'x');\nend."_s);
    w.action(u"undo"_s)->trigger();
    // The undo has to reach the editor as well, or the old text would be written back the next
    // time the tab is left.
    EXPECT_EQ(w.scriptEditor()->toPlainText(), w.document().report().scriptText);
    EXPECT_FALSE(w.document().isModified());

    w.action(u"insertPage"_s)->trigger();
    // A new page is inserted before the script tab, which stays last, and becomes the current
    // page.
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), u"Page2"_s);
    EXPECT_EQ(w.document().currentPage(), 1);
}

// A double-click on a memo opens its text with the fields to insert.
TEST_F(DesignerWindowTest, DoubleClickEditsTheMemoText) {
    DesignerWindow w(input());
    w.show();
    // The double-click returns only when the dialog has closed, so the timer is armed beforehand
    // and its function runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TextEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->editor()->moveCursor(QTextCursor::End);
        editor->editor()->insertPlainText(u" – "_s);
        // Stands for a choice in the dialog's field tree. The field goes in at the cursor, which
        // is behind the dash just typed.
        emit editor->fields()->insertRequested(u"[frxDBDataset1.\"CENA\"]"_s);
        editor->accept();
    });
    QTest::mouseDClick(w.canvas(), Qt::LeftButton, {}, viewPointOf(w, u"MemoNazev"_s));
    EXPECT_EQ(object(w, u"MemoNazev"_s).text,
              u"[frxDBDataset1.\"NAZEV\"] – [frxDBDataset1.\"CENA\"]"_s);
}

// Closing asks nothing: changes not saved leave the file as it was.
// Closing with changes not saved asks "Uložit změny šablony?": save writes the file and
// closes, discard closes and leaves the file, cancel keeps the window open with the changes.
TEST_F(DesignerWindowTest, ClosingWithUnsavedChangesAsksWhetherToSave) {
    using Unsaved = DesignerWindow::Unsaved;
    QByteArray original;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        original = f.readAll();
    }
    // An untouched copy, needed because the file under test is overwritten and the saved case is
    // compared with what it was.
    const QString originalPath = dir.filePath(u"puvodni.fr3"_s);
    ASSERT_TRUE(QFile::copy(path, originalPath));
    // Each case says whether a change is made and how the question is answered, then whether it is
    // asked at all, whether the window closes and whether the file is written.
    const struct {
        bool change;
        Unsaved answer;
        bool asked, closed, written;
    } cases[] = {
        {false, Unsaved::Cancel, false, true, false}, // nothing to lose: no question
        {true, Unsaved::Cancel, true, false, false},
        {true, Unsaved::Discard, true, true, false},
        {true, Unsaved::Save, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        {
            // Each round starts from the original bytes. The inner scope closes the file before
            // the window opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        DesignerWindow w(input());
        int asked = 0;
        w.askUnsaved = [&] {
            ++asked;
            return c.answer;
        };
        w.show();
        if (c.change) {
            w.document().selectObjects({u"MemoNazev"_s});
            // Moves the memo from 0 to 4, which is the difference looked for in the saved file.
            w.canvas()->nudge(4, 0, false);
        }
        // The close box and Escape both ask.
        EXPECT_EQ(w.close(), c.closed);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(w.isVisible(), !c.closed);
        if (!c.closed) {
            QTest::keyClick(&w, Qt::Key_Escape);
            // The question from the close box was the first, the one from Escape the second.
            EXPECT_EQ(asked, 2);
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.document().isModified()); // the changes are still there
        }
        EXPECT_EQ(w.saved(), c.written);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        // Without a save the file must be the same byte for byte. After a save the texts may
        // differ in more than the edit, so the templates are read and compared by value.
        EXPECT_EQ(now == original, !c.written);
        if (c.written) {
            Template before = readTemplateFile(originalPath).report;
            Template after = readTemplateFile(path).report;
            EXPECT_DOUBLE_EQ(after.findObject(u"MemoNazev"_s)->left,
                             before.findObject(u"MemoNazev"_s)->left + 4);
        }
        // The handler above refers to the local counter, which is destroyed before the window. It
        // is replaced here so that nothing called late can reach it, and a window left open with
        // changes does not ask again.
        w.askUnsaved = [] { return Unsaved::Discard; };
    }
}

// "Nová sestava" gives an empty template over the same data; undo brings the old one back.
TEST_F(DesignerWindowTest, NewReportStartsAfreshOverTheSameData) {
    DesignerWindow w(input());
    w.askUnsaved = [] { return DesignerWindow::Unsaved::Discard; };
    w.show();
    const size_t datasets = w.document().report().datasets.size();
    // A temporary copy of the template is searched, so the document itself is not touched.
    ASSERT_NE(Template(w.document().report()).findObject(u"MemoNazev"_s), nullptr);
    QAction* fresh = w.action(u"newReport"_s);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->text(), u"Nová sestava"_s);
    fresh->trigger();
    // A copy of the state right after the reset; the band and the memo added below do not show up
    // in it.
    Template t = w.document().report();
    EXPECT_EQ(t.findObject(u"MemoNazev"_s), nullptr);
    ASSERT_EQ(t.pages.size(), 1u);
    EXPECT_TRUE(t.pages[0].bands.empty());
    EXPECT_EQ(t.datasets.size(), datasets);
    EXPECT_TRUE(w.document().isModified());
    // A memo placed with the Text tool where the person clicks, then saved into the file.
    w.addBand(BandKind::MasterData);
    const QString band = w.document().page().bands.back().name;
    w.action(u"insertObject_Memo"_s)->trigger();
    QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, bandPoint(w, band, 101, 5));
    const QStringList selected = w.document().selectedObjects();
    ASSERT_EQ(selected.size(), 1);
    // This reference is used before the undos below, which remove the memo it points to.
    const ReportObject& memo = object(w, selected.front());
    // 101 and 5 snap to the nearest multiples of 4: 100 and 4.
    EXPECT_DOUBLE_EQ(memo.left, 100); // on the 4 px grid
    EXPECT_DOUBLE_EQ(memo.top, 4);
    ASSERT_TRUE(w.save());
    EXPECT_NE(readTemplateFile(path).report.findObject(selected.front()), nullptr);
    // Saving does not empty the undo stack, so the steps from before the save can still be taken
    // back, the newest first.
    w.document().undoStack().undo(); // the memo
    w.document().undoStack().undo(); // the band
    w.document().undoStack().undo(); // the new report
    EXPECT_NE(Template(w.document().report()).findObject(u"MemoNazev"_s), nullptr);
    const QString pictures = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures/"_s;
    QDir().mkpath(pictures);
    EXPECT_TRUE(w.grab().save(pictures + u"engine-designer-new.png"_s));
}

// A missing file starts a new template with the designer's defaults; the preview action
// opens the engine's preview over the data.
TEST_F(DesignerWindowTest, NewTemplateAndPreview) {
    DesignInput in = input();
    // Nothing was written under this name, so the window has no template to read.
    in.templatePath = dir.filePath(u"nova.fr3"_s);
    DesignerWindow w(in);
    w.show();
    EXPECT_EQ(w.document().report().scriptLanguage, u"PascalScript"_s);
    w.action(u"insertBand_MasterData"_s)->trigger();
    const Band& band = w.document().page().bands.front();
    // dropField() takes page pixels, not view pixels, so the point is not passed through toView().
    const QPointF at = bandRect(w.document().page(), band).topLeft() + QPointF(10, 2);
    ASSERT_TRUE(w.canvas()->dropField(u"frxDBDataset1"_s, u"NAZEV"_s, at));
    // Stays false if the timer's function finds no preview or never runs, so the check below
    // proves that the dialog really opened.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        shown = preview->windowTitle().contains(u"nova.fr3"_s);
        preview->grab().save(binaryDir() + u"/designer-preview.png"_s);
        preview->close();
    });
    // Blocks until the function above closes the preview.
    w.action(u"preview"_s)->trigger();
    EXPECT_TRUE(shown);
    ASSERT_TRUE(w.save());
    const Template saved = readTemplateFile(in.templatePath).report;
    EXPECT_EQ(saved.pages.front().paperSize, 9);
    EXPECT_EQ(saved.pages.front().leftMargin, 10);
    EXPECT_EQ(saved.scriptLanguage, u"PascalScript"_s);
}

// The picture of the README: the demo's invoice list with a selection.
TEST(DesignerPicture, DemoReport) {
    const QString source = qEnvironmentVariable("PREHLEDY_SOURCE_DIR");
    // The demo is optional: the test is skipped where it is not found, for instance when the
    // variable for the source directory is not set.
    const QString demo = source + u"/demo/templates/faktury.fr3"_s;
    if (!QFile::exists(demo))
        GTEST_SKIP() << "no demo template";
    QTemporaryDir dir;
    // The designer works on a copy, so the demo's own template cannot be changed.
    ASSERT_TRUE(QFile::copy(demo, dir.filePath(u"sesta.fr3"_s)));
    // Columns without rows are enough here, as the report is designed and never prepared.
    MemoryDataSource rows({u"cislo"_s, u"datum"_s, u"odberatel"_s, u"stredisko"_s, u"druh"_s,
                           u"castka"_s, u"dph"_s, u"celkem"_s, u"zaplaceno"_s});
    DesignInput in;
    in.templatePath = dir.filePath(u"sesta.fr3"_s);
    in.sources = {{u"frxDBDataset1"_s, &rows}};
    DesignerWindow w(in);
    w.resize(1440, 860);
    w.show();
    // Fitting the page's width depends on the size of the view, so the window must be laid out
    // before the zoom is chosen.
    QApplication::processEvents();
    w.zoomBox()->setCurrentIndex(w.zoomBox()->findText(u"Šířka stránky"_s));
    EXPECT_LT(w.canvas()->zoom(), 1);
    // One pixel is allowed for rounding of the zoomed width.
    EXPECT_LE(w.canvas()->width(), w.canvas()->parentWidget()->width() + 1);
    w.document().selectObjects({u"MemoDataOdberatel"_s, u"MemoDataStredisko"_s});
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(binaryDir() + u"/designer-faktury.png"_s));
}

// A double-click on a picture loads its image; objects change their drawing order; a highlight
// without its condition is gone from the file.
TEST_F(DesignerWindowTest, PictureOrderAndHighlight) {
    DesignerWindow w(input());
    w.show();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(u"logo.png"_s);
    ASSERT_TRUE(image.save(png));
    const QString notImage = dir.filePath(u"text.png"_s);
    // An empty file with the extension of a picture: the name looks right, only reading it shows
    // that there is no image.
    QFile(notImage).open(QIODevice::WriteOnly);
    QString chosen = png;
    // Replaces the file dialog. It refers to the variable, so assigning another path later changes
    // the answer.
    w.askPictureFile = [&] { return chosen; };
    w.document().selectBand(u"ReportTitle1"_s);
    w.addObject(int(NewObject::Picture));
    // Moves the picture 500 px right, past the 400 px wide title memo, so that the double-click
    // hits the picture.
    w.canvas()->nudge(500, 0, false);
    QTest::mouseDClick(w.canvas(), Qt::LeftButton, {}, viewPointOf(w, u"Picture1"_s));
    EXPECT_FALSE(object(w, u"Picture1"_s).imageData.isEmpty());
    chosen = notImage; // refused with a warning, the picture stays
    // The warning is modal and would hold up choosePicture() until it is answered, so the answer
    // is prepared first.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    w.choosePicture(u"Picture1"_s);
    EXPECT_FALSE(object(w, u"Picture1"_s).imageData.isEmpty());

    w.document().selectObjects({u"MemoTitul"_s});
    w.action(u"toFront"_s)->trigger();
    // The objects of a band are drawn in list order, so the last one is in front and the first one
    // at the back.
    EXPECT_EQ(w.document().page().bands[0].objects.back().name, u"MemoTitul"_s);
    w.action(u"toBack"_s)->trigger();
    EXPECT_EQ(w.document().page().bands[0].objects.front().name, u"MemoTitul"_s);
    w.action(u"selectAll"_s)->trigger();
    // Both objects of the title, MemoTitul and Picture1, and MemoNazev of the data band.
    EXPECT_EQ(w.document().selectedObjects().size(), 3);

    w.document().selectObjects({u"MemoNazev"_s});
    ASSERT_TRUE(w.properties()->setValue(u"Highlight.Condition"_s, u"<Line#> = 1"_s));
    QTRY_COMPARE(object(w, u"MemoNazev"_s).highlights.size(), size_t(1));
    ASSERT_TRUE(w.save());
    // Read from the file while the condition is set, so that its absence after the second save
    // shows a removal and not a highlight that was never written.
    EXPECT_EQ(readTemplateFile(path).report.findObject(u"MemoNazev"_s)->highlights.size(), 1u);
    ASSERT_TRUE(w.properties()->setValue(u"Highlight.Condition"_s, QString()));
    QTRY_VERIFY(object(w, u"MemoNazev"_s).highlights.empty());
    ASSERT_TRUE(w.save());
    Template saved = readTemplateFile(path).report;
    EXPECT_TRUE(saved.findObject(u"MemoNazev"_s)->highlights.empty());
    EXPECT_FALSE(saved.findObject(u"Picture1"_s)->imageData.isEmpty());
}
