/*
 * Replaces a document's row in doklady in two stages. The new row, PDF included, is first
 * completed in the transfer table; then a short transaction deletes the earlier rows and copies
 * the new one over. One lock per database covers both stages, and its destructor releases it after
 * the commit or rollback.
 */
#include "Tdranel/pdf_store.h"

#include "Tdranel/error.h"
#include "Tdranel/queries.h"

#include "db/row_editor.h"

using namespace Qt::StringLiterals;

namespace tdranel {
namespace {

// GET_LOCK of one name for the time the object lives. Named locks belong to the server, so
// the name carries the database's.
class NamedLock {
public:
    // get_lock gives 1 when granted, 0 on a timeout and NULL on an error, so anything but "1"
    // throws. The destructor does not run after a throwing constructor, so a lock that was not
    // obtained is not released.
    NamedLock(db::Connection& c, const QString& name) : c_(c), name_(c.quoted(name)) {
        const QString granted = c_.queryValue(u"select get_lock("_s + name_ + u", "_s +
                                              QString::number(storeLockSeconds) + u")"_s);
        if (granted != u"1")
            throw Error(u"Doklad nelze uložit: jiné ukládání drží zámek déle než "_s +
                        QString::number(storeLockSeconds) + u" s."_s);
    }
    ~NamedLock() {
        // An exception leaving a destructor would end the process, hence the catch.
        try {
            c_.execute(u"do release_lock("_s + name_ + u")"_s);
        } catch (const db::Error&) {
            // A lost connection has released the lock already.
        }
    }
    // A copy would release the lock a second time.
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

private:
    db::Connection& c_;
    QString name_;
};

} // namespace

QString transferTable(const QString& pcNumber) {
    if (!isPlainName(pcNumber))
        throw Error(u"Číslo PC \""_s + pcNumber +
                    u"\" v dranel.ini není platné: smí obsahovat jen písmena, číslice, _ a -."_s);
    // Workstation "7" gives "tmp7pdf".
    return u"tmp"_s + pcNumber + u"pdf"_s;
}

void storePdf(db::Connection& c, const QString& pcNumber, const StoredPdf& d) {
    // Checked first, so that an invalid workstation number throws before the lock is taken or a
    // table touched.
    const QString table = transferTable(pcNumber);
    const QString t = db::Connection::quoteIdentifier(table);
    const QString n = c.quoted(d.number);
    const QString type = QString::number(d.type);

    // Lock names are limited to 64 characters.
    NamedLock lock(c, (u"tdranel:"_s + c.settings().database).left(64));
    c.execute(u"drop table if exists "_s + t);
    // limit 0,0 takes over the columns of doklady and no rows. Creating and dropping tables
    // commits implicitly in MySQL, so both stand before the transaction.
    c.execute(u"create table "_s + t + u" select * from doklady limit 0,0"_s);
    c.execute(u"insert into "_s + t + u" (id, typ, popis, cislodokladu) value (0, "_s + type +
              u", "_s + c.quoted(d.description) + u","_s + n + u")"_s);
    // Finds the row just inserted by its typ and cislodokladu and fills in the PDF.
    db::TableEditor(c, table).writeBlob({{u"typ"_s, d.type}, {u"cislodokladu"_s, d.number}},
                                        u"obsah"_s, d.pdf);

    c.execute(u"start transaction"_s);
    try {
        c.execute(u"delete from doklady where typ = "_s + type + u"\r\nand cislodokladu = "_s + n);
        c.execute(u"insert into doklady select * from "_s + t);
        c.execute(u"commit"_s);
    } catch (const db::Error&) {
        try {
            c.execute(u"rollback"_s);
        } catch (const db::Error&) {
            // The connection is gone: the server has rolled back.
        }
        // Passes on the error that stopped the replacement; one from the rollback was swallowed
        // above so as not to hide it.
        throw;
    }
}

} // namespace tdranel
