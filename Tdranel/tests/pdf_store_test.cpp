// Storing a PDF in doklady through the transfer table: one row per document, an earlier row
// kept when the replacement fails, concurrent storings one after the other.

#include "Tdranel/error.h"
#include "Tdranel/pdf_store.h"
#include "Tdranel/tests/test_server.h"

#include "db/query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tdranel;

namespace {

// Besides naming the test database, this forms part of the lock name in the last test, so both
// uses have to stay the same string.
const QString database = u"tdranel_store"_s;

// The database is dropped and made anew before each test, so no rows, triggers or transfer tables
// carry over from one test to the next.
class PdfStore : public ::testing::Test {
protected:
    void SetUp() override {
        tdraneltest::recreateDatabase(database);
        c = std::make_unique<db::Connection>(tdraneltest::serverSettings(database));
        // InnoDB matters here, because an engine without transactions could not bring back a row
        // once a replacement had removed it.
        c->execute(u"create table doklady (id int not null auto_increment primary key, typ int "
                   u"not null default 0, popis varchar(10) not null default '', cislodokladu "
                   u"varchar(20) not null default '', obsah longblob) engine=InnoDB"_s);
    }

    // The rows of doklady: "typ popis cislodokladu obsah", in id order.
    QStringList rows() {
        // The content is read as bytes and widened one byte to one character, so a zero byte
        // inside it survives into the compared text.
        db::Query q(*c, u"select typ, popis, cislodokladu, obsah from doklady order by id"_s);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(0) + u' ' + q.text(1) + u' ' + q.text(2) + u' ' +
                       QString::fromLatin1(q.bytes(3));
        return out;
    }

    std::unique_ptr<db::Connection> c;
};

} // namespace

TEST_F(PdfStore, StoringAgainReplacesOnlyThatDocumentsRow) {
    // The first and fourth storings name the same document. The replacement gets a new, higher id,
    // so it comes last in id order and "first" is gone: four storings leave three rows.
    storePdf(*c, u"00"_s, {1, u"DL"_s, u"2204002"_s, "first"});
    storePdf(*c, u"00"_s, {2, u"faV"_s, u"2204002"_s, "invoice"}); // same number, other type
    storePdf(*c, u"00"_s, {1, u"DL"_s, u"22'04\\"_s, "quoted"});
    // The explicit length counts 6 + 1 + 5 = 12 bytes; without it the array would end at the zero
    // byte, after "second".
    storePdf(*c, u"00"_s, {1, u"DL"_s, u"2204002"_s, QByteArray("second\0bytes", 12)});
    EXPECT_EQ(rows(), (QStringList{u"2 faV 2204002 invoice"_s, u"1 DL 22'04\\ quoted"_s,
                                   u"1 DL 2204002 "_s + QString::fromLatin1("second\0bytes", 12)}));
    // The transfer table of the workstation holds the last row stored.
    EXPECT_EQ(c->queryValue(u"select concat(count(*), ' ', max(cislodokladu)) from tmp00pdf"_s),
              u"1 2204002"_s);
    storePdf(*c, u"07"_s, {1, u"DL"_s, u"1"_s, "pc7"});
    EXPECT_EQ(c->queryValue(u"select cislodokladu from tmp07pdf"_s), u"1"_s);
}

TEST_F(PdfStore, AFailedInsertKeepsTheEarlierRow) {
    storePdf(*c, u"00"_s, {1, u"DL"_s, u"2204002"_s, "earlier"});
    // The trigger refuses only popis 'BAD', so it can stay in place for the storing that has to
    // succeed afterwards.
    c->execute(u"create trigger refuse before insert on doklady for each row "
               u"if new.popis = 'BAD' then signal sqlstate '45000' set message_text = "
               u"'refused'; end if"_s);
    EXPECT_THROW(storePdf(*c, u"00"_s, {1, u"BAD"_s, u"2204002"_s, "later"}), db::Error);
    EXPECT_EQ(rows(), QStringList{u"1 DL 2204002 earlier"_s});
    // The connection is usable afterwards, outside any transaction.
    storePdf(*c, u"00"_s, {1, u"DL"_s, u"2204002"_s, "again"});
    EXPECT_EQ(rows(), QStringList{u"1 DL 2204002 again"_s});
}

TEST_F(PdfStore, AWorkstationNumberThatIsNoPlainNameIsRefused) {
    // The number becomes part of a table name, as in tmp00pdf. The second value holds a backtick,
    // which would end a quoted name early. Reading doklady after each refusal also shows that the
    // table still exists.
    for (const QString& pc : {u"0.1"_s, u"0`; drop table doklady; #"_s, u""_s}) {
        EXPECT_THROW(storePdf(*c, pc, {1, u"DL"_s, u"1"_s, "x"}), Error);
        EXPECT_TRUE(rows().isEmpty());
    }
}

TEST_F(PdfStore, AStoringWaitsWhileAnotherHoldsTheLock) {
    db::Connection other(tdraneltest::serverSettings(database));
    // A named lock belongs to one session, so a second connection has to hold it. get_lock answers
    // 1 only when the lock was obtained; without that the rest of the test would prove nothing.
    ASSERT_EQ(other.queryValue(u"select get_lock('tdranel:"_s + database + u"', 5)"_s), u"1"_s);
    std::thread store([] {
        db::Connection mine(tdraneltest::serverSettings(database));
        storePdf(mine, u"00"_s, {1, u"DL"_s, u"5"_s, "waited"});
    });
    // The pause gives the thread time to connect and reach the lock. The check reads through c,
    // which does not ask for the lock and so is not held up.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(rows().isEmpty());
    other.execute(u"do release_lock('tdranel:"_s + database + u"')"_s);
    // Joining first makes sure the storing has ended before its row is looked for.
    store.join();
    EXPECT_EQ(rows(), QStringList{u"1 DL 5 waited"_s});
}
