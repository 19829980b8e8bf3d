// The SQL of the documents: numbers stay inside their literals whatever they hold, the WHERE
// clauses of the lists are taken as written, the statement code only as a plain name.

#include "Tdranel/error.h"
#include "Tdranel/queries.h"
#include "Tdranel/tests/test_server.h"

#include "db/script_processor.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tdranel;

TEST(Queries, NumbersStayInsideTheirLiterals) {
    db::Connection c(tdraneltest::serverSettings());
    c.connect(); // the server's escaping, as the program has it
    // After a plain number come values that could end a literal early: either kind of quote, or a
    // closing backslash that would escape the quote after it. Two also carry a semicolon and a
    // comment sign.
    const QStringList numbers = {u"2204002"_s,
                                 u"22'04"_s,
                                 u"2204\\"_s,
                                 u"x\" or \"1\"=\"1"_s,
                                 u"1\"); drop table dl; -- "_s,
                                 u"1'; drop table dl; #"_s};
    for (const QString& number : numbers) {
        SCOPED_TRACE(number.toStdString());
        // The expected literal comes from the same connection as the script, so the comparisons in
        // the loop test where it is placed; its exact spelling is pinned down after the loop.
        const QString literal = c.quoted(number);
        // A semicolon that escaped from its literal would add statements, so the count of six is
        // itself a check. It is an ASSERT because the indexes below rely on it.
        const QStringList statements = db::ScriptProcessor::split(deliveryNoteScript(c, number));
        ASSERT_EQ(statements.size(), 6);
        EXPECT_TRUE(statements[1].endsWith(u"where zakazka IN (SELECT zakazka FROM dl where "
                                           u"CISLODL="_s +
                                           literal + u")\r\ngroup BY material_id"_s))
            << statements[1].toStdString();
        EXPECT_TRUE(statements[3].endsWith(u" where dl.CISLODL="_s + literal));
        // The last statement is compared whole: it works on tmp_dl2 and ceny alone and carries no
        // number.
        EXPECT_EQ(statements[5], u"UPDATE tmp_dl2 d, ceny c SET d.id=c.PORADI WHERE "
                                 u"d.MISTO_id=c.misto_id AND d.MATERIAL_id=c.MATERIAL_ID"_s);

        // The line breaks on both sides of the expected conditions show that the literal is the
        // entire right-hand side, with nothing of the number spilling past it.
        const DocumentInput input{number, {}, false};
        EXPECT_TRUE(documentQuery(c, DocumentKind::Invoice, input)
                        .contains(u"\r\n where f.CFAKT="_s + literal + u"\r\n order by"_s));
        EXPECT_TRUE(documentQuery(c, DocumentKind::Receipt, input)
                        .contains(u"\r\n where s.zakazka="_s + literal + u"\r\n ORDER BY id"_s));
    }
    // Literals stand in double quotes, yet the apostrophe is escaped too: 22'04 becomes "22\'04".
    // In the next check the single closing backslash is doubled, which keeps the final quote a
    // real end.
    EXPECT_EQ(c.quoted(u"22'04"_s), u"\"22\\'04\""_s);
    EXPECT_EQ(c.quoted(u"2204\\"_s), u"\"2204\\\\\""_s);
}

TEST(Queries, ListsTakeTheirWhereClauseAsWritten) {
    // This connection is never opened, as the test only builds text and runs nothing.
    const db::Connection c(tdraneltest::serverSettings());
    // The value is a whole clause with both kinds of quotes, and it must come through unescaped.
    // The second member, "titul", appears in none of the three statements.
    const DocumentInput where{u"where datum=\"2021-04-16\" and stav<>'x'"_s, u"titul"_s, false};
    EXPECT_EQ(
        documentQuery(c, DocumentKind::OrderList, where),
        u"select * from obj\r\nwhere datum=\"2021-04-16\" and stav<>'x'\r\n order by cisloc"_s);
    EXPECT_EQ(
        documentQuery(c, DocumentKind::InvoiceList, where),
        u"select * from fakt\r\nwhere datum=\"2021-04-16\" and stav<>'x'\r\n order by cfakt"_s);
    // The delivery note query leaves the value out altogether: it reads tmp_dl2, the table that
    // the script of the first test updates.
    EXPECT_EQ(documentQuery(c, DocumentKind::DeliveryNote, where),
              u"SELECT * FROM tmp_dl2\r\nORDER BY CISLOK,id,MATERIAL"_s);
}

TEST(Queries, TheStatementCodeNamesATableOnlyAsAPlainName) {
    const db::Connection c(tdraneltest::serverSettings());
    // Letters beyond ASCII, digits, underscore and hyphen pass; an empty code, a backtick, dot,
    // blank, semicolon or double quote is refused. The code DU gives `tmpDUvyp`, and the backticks
    // are what makes a hyphen legal in the name.
    const struct {
        const char16_t* code;
        const char16_t* table; // nullptr: refused
    } cases[] = {
        {u"DU", u"`tmpDUvyp`"},
        {u"dů_2-a", u"`tmpdů_2-avyp`"},
        {u"", nullptr},
        {u"DU`x", nullptr},
        {u"x.y", nullptr},
        {u"DU vyp; drop", nullptr},
        {u"DU\" or \"1", nullptr},
    };
    for (const auto& k : cases) {
        const DocumentInput input{QString::fromUtf16(k.code), {}, false};
        SCOPED_TRACE(input.value.toStdString());
        // A refused code has no statement to compare, so the case ends once the exception is seen.
        if (!k.table) {
            EXPECT_THROW(documentQuery(c, DocumentKind::Statement, input), Error);
            continue;
        }
        EXPECT_EQ(documentQuery(c, DocumentKind::Statement, input),
                  u"SELECT * from "_s + QString::fromUtf16(k.table) +
                      u" where typ=\"2\" order by ucet,VS"_s);
    }
}
