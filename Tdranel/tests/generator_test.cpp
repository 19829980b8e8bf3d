// Documents made over the demo database with the delivered templates: the lists go to the
// preview with their rows, a delivery note is stored after its preview closes, the edit mode
// opens the designer and stores nothing, a number that finds no document stores nothing.

#include "Tdranel/error.h"
#include "Tdranel/generator.h"
#include "Tdranel/tests/recording_presenter.h"
#include "Tdranel/tests/test_server.h"

#include "db/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tdranel;
using tdraneltest::inOrder;

namespace {

// Differs from the database name of the installed program's tests, so rows stored by one suite do
// not show up in the counts of the other.
const QString database = u"tdranel_gen"_s;

// The database is loaded once for the suite, while settings, presenter and copy folder are new for
// each test. Stored rows therefore outlast a test, and a test that expects no row must use a
// number that no earlier test stores.
class GeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString error = tdraneltest::loadDemo(database);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Both kinds of document are copied to one temporary folder. The slash is added because
    // Settings promises folders ending in '/' and QTemporaryDir::path() has none.
    void SetUp() override {
        settings.connection = tdraneltest::serverSettings(database);
        settings.deliveryNoteFolder = copies.path() + u"/"_s;
        settings.invoiceFolder = copies.path() + u"/"_s;
    }

    // Tests change settings before calling this. The generator works on the fixture's own
    // presenter, which is how a test can read afterwards what was shown.
    std::unique_ptr<Generator> generator(bool editMode = false) {
        auto g =
            std::make_unique<Generator>(settings, tdraneltest::sourceFolder(), presenter, editMode);
        g->connect();
        return g;
    }

    // Counts over a connection of its own, so it sees what the generator's session has made
    // visible to others. The type is not part of the condition: delivery notes and invoices with
    // this number both count.
    int storedRows(const QString& number) {
        db::Connection c(tdraneltest::serverSettings(database));
        return c
            .queryValue(u"select count(*) from doklady where cislodokladu = "_s + c.quoted(number))
            .toInt();
    }

    QTemporaryDir copies;
    Settings settings;
    tdraneltest::RecordingPresenter presenter;
};

} // namespace

TEST_F(GeneratorTest, ListsGoToThePreviewWithTheirRows) {
    // The amounts can be checked by hand. Invoice 23170001: 60 972,00 + 12 804,12 tax = 73 776,12.
    // Statement, 23170002: 71 374,27 less 30 000,00 paid leaves 41 374,27; account 311000: 213
    // 760,99 - 70 000,00 = 143 760,99. The order list's heading says 23.03.2021 although its rows
    // are of 16.04.2021, because the heading is passed in as text and does not follow from the
    // WHERE clause.
    const struct {
        DocumentKind kind;
        DocumentInput input;
        QStringList inOrder; // parts of the pages' text, in this order
        // Numbers that the condition must filter out; without them a query that ignored its WHERE
        // clause could still pass the ordered check.
        QStringList absent;
    } cases[] = {
        {DocumentKind::OrderList,
         {u"where datum=\"2021-04-16\""_s, u"datum: 23.03.2021"_s, false},
         {u"Objednávky přepravy datum: 23.03.2021"_s, u"3101"_s, u"3102"_s, u"3103"_s, u"3104"_s,
          u"3105 16.04.2021 1508 Elektro Svoboda s.r.o. Jističe a lišty, Brno 1 96 naloženo"_s,
          u"Objednávek: 5 16 16 681,5"_s},
         {u"3098"_s, u"3099"_s, u"3106"_s}},
        {DocumentKind::Receipt,
         {u"1503"_s, {}, false},
         {u"Příjem materiálu na sklad – zakázka 1503"_s,
          u"Stavebniny Kolář s.r.o., požadovaný termín dodání 12.04.2021"_s,
          u"Cement CEM II/B-S 32,5 R, 25 kg 185 pyt"_s, u"Příjmů: 7"_s},
         {u"Porotherm KP 7"_s}},
        {DocumentKind::InvoiceList,
         {u"where datum=\"2021-04-16\""_s, {}, false},
         {u"Vydané faktury"_s,
          u"23170001 16.04.2021 Stavebniny Kolář s.r.o. 60 972,00 12 804,12 "
          u"73 776,12 30.04.2021"_s,
          u"23170002"_s, u"23170004"_s, u"Faktur: 3 136 819,00 28 731,99 165 550,99"_s},
         {u"23170003"_s}},
        {DocumentKind::Statement,
         {u"DU"_s, {}, false},
         {u"Výpis otevřených položek"_s, u"Účet 311000"_s, u"23160212"_s, u"23170001"_s,
          u"23170002 TZB Hrubý a syn, spol. s r.o. 16.04.2021 30.04.2021 71 374,27 30 000,00 "
          u"41 374,27"_s,
          u"23170004"_s, u"Součet účtu 213 760,99 70 000,00 143 760,99"_s, u"Účet 311100"_s,
          u"23160187"_s, u"Celkem 226 411,39 70 000,00 156 411,39"_s},
         {u"23160150"_s}},
    };
    auto g = generator();
    for (const auto& c : cases) {
        SCOPED_TRACE(document(c.kind).caption.toStdString());
        // One presenter serves all the rows, so the previews of the row before must go, or the
        // count of one below would fail.
        presenter.previews.clear();
        presenter.keepFolder = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/Tdranel/lists/"_s;
        const Outcome outcome = g->produce(c.kind, c.input);
        EXPECT_FALSE(outcome.stored);
        EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join(u'\n').toStdString();
        // Fatal on purpose: front() on an empty container is undefined.
        ASSERT_EQ(presenter.previews.size(), size_t(1));
        const auto& shown = presenter.previews.front();
        EXPECT_EQ(shown.caption, u"Tdranel - "_s + document(c.kind).caption);
        EXPECT_TRUE(inOrder(shown.text, c.inOrder)) << shown.text.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(shown.text.contains(part)) << part.toStdString();
        EXPECT_TRUE(shown.text.contains(u"Strana 1 z 1"_s));
    }
}

TEST_F(GeneratorTest, DeliveryNoteWithPreviewIsStoredAfterThePreviewCloses) {
    auto g = generator();
    // Starts at -1 so that a preview that never ran the callback fails the comparison with 0.
    int rowsDuringPreview = -1;
    // Runs inside produce(), while the preview is open, and asks the database at that moment; a
    // check after produce() could not tell the order of preview and storing.
    presenter.duringPreview = [&] { rowsDuringPreview = storedRows(u"2204001"_s); };
    const Outcome outcome = g->produce(DocumentKind::DeliveryNote, {u"2204001"_s, {}, false});
    ASSERT_EQ(presenter.previews.size(), size_t(1));
    EXPECT_TRUE(inOrder(presenter.previews.front().text,
                        {u"DODACÍ LIST"_s, u"č. 2204001"_s, u"TZB Hrubý a syn"_s}));
    EXPECT_EQ(rowsDuringPreview, 0);
    EXPECT_TRUE(outcome.stored);
    EXPECT_EQ(storedRows(u"2204001"_s), 1);
    EXPECT_EQ(outcome.copy, copies.path() + u"/dl2204001.pdf"_s);
    // QFileInfo gives size 0 for a missing file, so this catches a missing copy as well as an
    // empty or cut-off one.
    EXPECT_TRUE(QFileInfo(outcome.copy).size() > 1000);
    EXPECT_TRUE(outcome.copyProblem.isEmpty());
}

// With PDF/A asked for, the stored document and its copy are PDF/A-2b.
TEST_F(GeneratorTest, StoredDocumentsAsPdfA) {
    settings.pdfA = true;
    auto g = generator();
    const Outcome outcome = g->produce(DocumentKind::Invoice, {u"23170004"_s, {}, true});
    ASSERT_TRUE(outcome.stored);
    QFile copy(outcome.copy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    // Searches the raw bytes, which works because PDF/A keeps its metadata stream unfiltered. Only
    // the part number is checked here, not the conformance level.
    EXPECT_TRUE(bytes.contains("<pdfaid:part>2</pdfaid:part>"));
    EXPECT_TRUE(bytes.contains("/OutputIntents"));
}

TEST_F(GeneratorTest, TemplatesInAnyCaseAndACopyFolderWithoutItsDriveMapping) {
    // The program folder as copied off Windows: "FR3\FA1.FR3" serves for "fr3\fa1.fr3".
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkdir(u"FR3"_s));
    ASSERT_TRUE(QFile::copy(tdraneltest::sourceFolder() + u"fr3/fa1.fr3"_s,
                            program.path() + u"/FR3/FA1.FR3"_s));
    // The invoice folder "C:\Faktury" has no folder for drive C in [Drives].
    settings.invoiceFolder.clear();
    // Set by hand to the state Settings describes for an unusable folder: an empty path together
    // with the reason.
    settings.invoiceFolderProblem = u"Cestu \"C:\\Faktury\" nelze použít"_s;
    // Built directly because the helper generator() passes the source folder as program folder.
    Generator g(settings, program.path() + u'/', presenter, false);
    g.connect();
    const Outcome outcome = g.produce(DocumentKind::Invoice, {u"23170002"_s, {}, true});
    EXPECT_TRUE(outcome.stored);
    EXPECT_EQ(storedRows(u"23170002"_s), 1);
    EXPECT_TRUE(outcome.copy.isEmpty());
    EXPECT_EQ(outcome.copyProblem, settings.invoiceFolderProblem);
    // Nothing was added beside the templates: no second "fr3" in lower case, and no PDF written
    // here for want of a copy folder.
    EXPECT_TRUE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                QStringList{u"FR3"_s});
}

TEST_F(GeneratorTest, EditModeOpensTheDesignerAndStoresNothing) {
    const struct {
        DocumentKind kind;
        DocumentInput input;
        // How often the designer opens. A delivery note opens it once for the template and once
        // more where its preview would be, so 2; with the preview switched off 1. An invoice has
        // no preview and gives 1 either way.
        int designs;
    } cases[] = {
        {DocumentKind::DeliveryNote, {u"2204003"_s, {}, false}, 2}, // again in place of the preview
        {DocumentKind::DeliveryNote, {u"2204003"_s, {}, true}, 1},
        {DocumentKind::Invoice, {u"23170003"_s, {}, false}, 1},
        {DocumentKind::Statement, {u"DU"_s, {}, false}, 1},
    };
    auto g = generator(true);
    for (const auto& c : cases) {
        presenter.designs = 0;
        const Outcome outcome = g->produce(c.kind, c.input);
        EXPECT_EQ(presenter.designs, c.designs);
        EXPECT_FALSE(outcome.stored);
        // The template of the document's button, over the document's query.
        ASSERT_FALSE(presenter.designed.empty());
        const engine::designer::DesignInput& in = presenter.designed.back();
        EXPECT_EQ(in.templatePath, tdraneltest::sourceFolder() + document(c.kind).templateName);
        // Fatal, since the next lines index into the sources.
        ASSERT_EQ(in.sources.size(), 3u);
        EXPECT_EQ(in.sources[0].name, u"frxDBDataset1"_s);
        EXPECT_GT(presenter.designedFieldCounts.back().at(0), 0);
        // Emptied so that the check for a non-empty list in the next round proves a new design and
        // not a leftover.
        presenter.designed.clear();
        presenter.designedFieldCounts.clear();
    }
    EXPECT_TRUE(presenter.previews.empty());
    // Counts cannot be negative, so a sum of 0 means that neither number has a row.
    EXPECT_EQ(storedRows(u"2204003"_s) + storedRows(u"23170003"_s), 0);
    EXPECT_TRUE(QDir(copies.path()).isEmpty());
}

TEST_F(GeneratorTest, ANumberThatFindsNoDocumentStoresNothing) {
    auto g = generator();
    for (DocumentKind kind : {DocumentKind::DeliveryNote, DocumentKind::Invoice}) {
        try {
            g->produce(kind, {u"9999999"_s, {}, true});
            // Not fatal, so the invoice is still tried when the delivery note raises no error.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(u"\"9999999\" v databázi není"_s))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(storedRows(u"9999999"_s), 0);
    EXPECT_TRUE(QDir(copies.path()).isEmpty());
}
