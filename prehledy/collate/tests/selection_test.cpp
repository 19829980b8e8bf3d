// Record selection: the grid dialog over the open rows of a query and the redirection of the
// main query to the marked rows in "_uvyber".

#include "prehledy/collate/record_selection.h"
#include "prehledy/collate/record_table_model.h"
#include "prehledy/collate/selection_dialog.h"
#include "testsupport/application_environment.h"
#include "testsupport/test_server.h"

#include "db/query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.ok());
        db::Connection& c = database.connection();
        c.execute(u"create table zak (id int, jmeno varchar(20), zakaznik varchar(20), "
                  u"castka decimal(10,2), den date)"_s);
        c.execute(u"insert into zak select seq, concat('Jméno ', seq), concat('z', seq), "
                  u"seq * 1.5, '2024-03-01' + interval seq day from seq_1_to_10"_s);
    }
    // The ids of the query's rows, in order.
    static QList<int> ids(db::Query& q) {
        QList<int> out;
        for (q.first(); !q.eof(); q.next())
            out << q.value(0).toInt();
        return out;
    }

    testsupport::TestDatabase database{u"collate_selection_test"_s};
};

TEST_F(Selection, TheMarkedRowsAreCopiedIntoUvyberAndTheQueryReadsThem) {
    db::Query q(database.connection(), u"select * from zak\r\nwhere id > 0 order by id"_s);
    q.open();
    EXPECT_EQ(collate::redirectToSelection(q, {2, 5, 9}), u"zak"_s);
    EXPECT_EQ(q.sql(), u"select * from _uvyber\r\nwhere id > 0 order by id"_s);
    EXPECT_EQ(ids(q), (QList<int>{2, 5, 9}));
    q.setRecNo(2);
    EXPECT_EQ(q.text(u"jmeno"_s), u"Jméno 5"_s);
    EXPECT_EQ(q.text(u"castka"_s), u"7.50"_s);
    EXPECT_EQ(q.text(u"den"_s), u"2024-03-06"_s);

    // A second selection of the same connection starts anew; the table's name is replaced
    // wherever it occurs, also inside a longer name.
    db::Query again(database.connection(), u"select id, zakaznik from zak order by id"_s);
    again.open();
    // The redirected query then names a column "_uvyberaznik" that does not exist.
    EXPECT_THROW(collate::redirectToSelection(again, {1}), db::Error);
    EXPECT_EQ(again.sql(), u"select id, _uvyberaznik from _uvyber order by id"_s);
    db::Query table(database.connection(), u"select id from _uvyber"_s);
    table.open();
    EXPECT_EQ(ids(table), QList<int>{1});

    // A main query that is not a SELECT cannot be copied: the error passes.
    db::Query notSelect(database.connection(), u"show tables"_s);
    notSelect.open();
    EXPECT_THROW(collate::redirectToSelection(notSelect, {1}), db::Error);
}

TEST_F(Selection, DialogMarksInvertsAndContinues) {
    db::Query q(database.connection(), u"select * from zak order by id"_s);
    q.open();
    collate::SelectionDialog dialog(q);
    EXPECT_EQ(dialog.windowTitle(), u"Kalvor05 - přehledy - výběr vět"_s);
    EXPECT_EQ(dialog.size(), QSize(758, 469));
    EXPECT_EQ(dialog.invertButton()->text(), u"obrátit výběr"_s);
    EXPECT_EQ(dialog.continueButton()->text(), u"pokračovat"_s);
    EXPECT_EQ(dialog.cancelButton()->text(), u"storno"_s);
    EXPECT_EQ(dialog.cancelButton()->size(), QSize(80, 27));
    dialog.show();
    QApplication::processEvents();
    QTableView* grid = dialog.grid();
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal), QVariant(u"jmeno"_s));
    EXPECT_EQ(grid->model()->index(3, 1).data(), QVariant(u"Jméno 4"_s));
    // Values as the reports show them: dates dd.mm.yyyy, amounts with their digits.
    const struct {
        int row, column;
        const char16_t* shown;
    } cells[] = {{0, 4, u"02.03.2024"}, {9, 4, u"11.03.2024"}, {3, 3, u"6.00"}, {0, 0, u"1"}};
    for (const auto& c : cells)
        EXPECT_EQ(grid->model()->index(c.row, c.column).data().toString(),
                  QString::fromUtf16(c.shown));
    // Every button's text fits in it.
    for (QPushButton* b : {dialog.invertButton(), dialog.continueButton(), dialog.cancelButton()})
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 12)
            << b->text().toStdString();

    // Nothing marked: invert marks every row; twice gives back the first marking.
    EXPECT_TRUE(dialog.marked().isEmpty());
    QTest::mouseClick(dialog.invertButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.marked().size(), 10);
    QTest::mouseClick(dialog.invertButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.marked().isEmpty());

    // A click, a Ctrl click and a Shift click on the rows.
    const auto rowPoint = [grid](int row) {
        return QPoint(grid->columnViewportPosition(1) + 5, grid->rowViewportPosition(row) + 3);
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowPoint(1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(4));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(6));
    EXPECT_EQ(dialog.marked(), (QList<qint64>{2, 5, 6, 7}));
    const QModelIndex current = grid->currentIndex();
    dialog.grab().save(qEnvironmentVariable("PREHLEDY_BINARY_DIR") +
                       u"/prehledy/collate/record_selection.png"_s);
    dialog.invert();
    EXPECT_EQ(dialog.marked(), (QList<qint64>{1, 3, 4, 8, 9, 10}));
    EXPECT_EQ(grid->currentIndex().row(), current.row()); // the current row stays
    dialog.invert();
    EXPECT_EQ(dialog.marked(), (QList<qint64>{2, 5, 6, 7}));

    QTest::mouseClick(dialog.continueButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(Selection, AHundredThousandRowsOpenAndScrollReadingOnlyTheVisibleCells) {
    db::Query q(database.connection(),
                u"select seq as id, concat('Řádek ', seq) as nazev, seq * 2 as dvojnasobek "
                u"from seq_1_to_100000"_s);
    q.open();
    QElapsedTimer shown;
    shown.start();
    collate::SelectionDialog dialog(q);
    dialog.show();
    QApplication::processEvents();
    const qint64 afterShow = dialog.model()->cellsRead();
    EXPECT_GT(afterShow, 0);
    EXPECT_LT(afterShow, 600);
    dialog.grid()->scrollToBottom();
    QApplication::processEvents();
    const QModelIndex last = dialog.grid()->model()->index(99999, 1);
    EXPECT_EQ(last.data(), QVariant(u"Řádek 100000"_s));
    EXPECT_LT(dialog.model()->cellsRead(), 2 * afterShow + 10);
    // Inverting marks them all at once.
    dialog.invert();
    EXPECT_EQ(dialog.marked().size(), 100000);
    RecordProperty("milliseconds", int(shown.elapsed()));
}

} // namespace
