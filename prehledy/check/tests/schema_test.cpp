// The database's tables and columns as the check sees them, and the tables scripts make.

#include "prehledy/check/schema.h"

#include "testsupport/test_server.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Tests both sources of table names used by the check: Schema::load, which reads a live server,
// and tablesCreatedBy, which works on statement texts alone. The first test creates its tables
// before loading one schema over the connection of check_schema, then asks it about both
// databases, the second by qualified name. The second test needs no server.
TEST(Schema, TablesAndColumnsOfTheDatabaseAndOthers) {
    testsupport::TestDatabase other(u"check_schema_other"_s);
    testsupport::TestDatabase main(u"check_schema"_s);
    ASSERT_TRUE(main.ok() && other.ok());
    main.connection().execute(u"create table Faktury (id int, Castka decimal(10,2))"_s);
    main.connection().execute(u"create view v_faktury as select id from Faktury"_s);
    other.connection().execute(u"create table sklady (cislo int, nazev text)"_s);

    const check::Schema schema = check::Schema::load(main.connection());
    EXPECT_EQ(schema.database(), u"check_schema"_s);
    EXPECT_TRUE(schema.hasTable(u"Faktury"_s));
    EXPECT_TRUE(schema.hasTable(u"`check_schema`.`Faktury`"_s));
    EXPECT_TRUE(schema.hasTable(u"v_faktury"_s));
    EXPECT_EQ(schema.columns(u"Faktury"_s), (QStringList{u"id"_s, u"Castka"_s}));
    EXPECT_TRUE(schema.hasColumn(u"Faktury"_s, u"castka"_s));
    EXPECT_FALSE(schema.hasColumn(u"Faktury"_s, u"datum"_s));
    // The test server keeps letter case, as a Linux server does by default.
    if (!schema.foldsNames()) {
        EXPECT_FALSE(schema.hasTable(u"faktury"_s));
        EXPECT_EQ(schema.caseVariant(u"faktury"_s), u"Faktury"_s);
    }
    EXPECT_TRUE(schema.caseVariant(u"Faktury"_s).isEmpty());
    EXPECT_TRUE(schema.hasColumn(u"check_schema_other.sklady"_s, u"nazev"_s));
    EXPECT_FALSE(schema.hasTable(u"check_schema_other.missing"_s));
    EXPECT_FALSE(schema.hasTable(u"missing"_s));
}

TEST(Schema, TablesScriptsMake) {
    const QStringList statements = {
        u"create temporary table if not exists `_t1` select 1"_s,
        u"CREATE OR REPLACE TABLE db.t2 (a int)"_s,
        u"create view v1 as select 1"_s,
        u"rename table a to t3, b to t4"_s,
        u"alter table x rename to t5"_s,
        u"alter table x rename column a to b"_s,
        u"insert into t6 select 1"_s,
        u"drop table if exists t7"_s,
    };
    EXPECT_EQ(check::tablesCreatedBy(statements),
              (QStringList{u"_t1"_s, u"db.t2"_s, u"v1"_s, u"t3"_s, u"t4"_s, u"t5"_s}));
}
