// Values: conversions, dates as day counts, values from data sources.

#include "engine/expr/error.h"
#include "engine/expr/value.h"
#include "testsupport/environment_guard.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace Qt::StringLiterals;

using namespace engine::expr;

namespace {

TEST(ValueTest, DatesAreDayCounts) {
    EXPECT_EQ(toDays(QDate(1899, 12, 30)), 0.0);
    // 37871 whole days lie between 1899-12-30 and this date, so tests can use it as a fixed
    // reference for the count.
    EXPECT_EQ(toDays(QDate(2003, 9, 7)), 37871.0);
    EXPECT_EQ(toDays(QDateTime(QDate(1899, 12, 31), QTime(12, 0))), 1.5);
    // The fraction .75 is 64,800,000 of the day's 86,400,000 milliseconds, which is 18:00.
    EXPECT_EQ(fromDays(37871.75), QDateTime(QDate(2003, 9, 7), QTime(18, 0)));
    EXPECT_EQ(fromDays(-1.0).date(), QDate(1899, 12, 29));
    // The fraction rounds to a full 86,400,000 ms, so fromDays must carry into the next day rather
    // than build a time of 24:00.
    EXPECT_EQ(fromDays(0.99999999999), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
}

TEST(ValueTest, Conversions) {
    EXPECT_EQ(Value(u" 12 "_s).toInt(), 12);
    EXPECT_EQ(Value(u"1,5"_s).toDouble(), 1.5);
    EXPECT_EQ(Value(u"1.5"_s).toDouble(), 1.5);
    // Halves move away from zero on both sides; rounding to even would give 2 and -2 here.
    EXPECT_EQ(Value(2.5).toInt(), 3);
    EXPECT_EQ(Value(-2.5).toInt(), -3);
    EXPECT_TRUE(Value(u"TRUE"_s).toBool());
    EXPECT_FALSE(Value().toBool());
    EXPECT_EQ(Value().toInt(), 0);
    EXPECT_THROW(Value(u"abc"_s).toInt(), Error);
    EXPECT_THROW(Value(u"abc"_s).toBool(), Error);
    EXPECT_THROW(Value::object(u"Memo1"_s).toString(), Error);
    EXPECT_EQ(Value(u"14.03.2026"_s).toDateTime(), toDays(QDate(2026, 3, 14)));
    EXPECT_EQ(Value(u"2026-03-14 12:00:00"_s).toDateTime(), toDays(QDate(2026, 3, 14)) + 0.5);
    EXPECT_THROW(Value(u"32.13.2026"_s).toDateTime(), Error);
    // Day comes before month, and the two-digit year 24 is first read as 1924, then moved up a
    // century.
    EXPECT_EQ(Value(u"1.2.24"_s).toDateTime(), toDays(QDate(2024, 2, 1)));
    EXPECT_EQ(Value(u"2026-03-14T06:00:00"_s).toDateTime(), toDays(QDate(2026, 3, 14)) + 0.25);
    // A wall-clock time that the local spring clock change skips is still that time.
    {
        // The guard stays in its own block, so the time zone applies to this one check and not to
        // those after it.
        const testsupport::EnvironmentGuard zone("TZ", u"Europe/Prague"_s, tzset);
        // On this day clocks in Prague jump from 02:00 to 03:00, so 02:30 passes only if date and
        // time are parsed without a zone.
        EXPECT_EQ(Value(u"31.03.2024 02:30"_s).toDateTime(), toDays(QDate(2024, 3, 31)) + 2.5 / 24);
    }
    EXPECT_EQ(Value::array({Value(1), Value(4)}).toSetMask(), 5);
}

TEST(ValueTest, FromDataSourceValues) {
    EXPECT_EQ(Value::fromVariant(QVariant()), Value());
    // A variant can carry a type and still be null; it has to become Null, not Int(0).
    EXPECT_EQ(Value::fromVariant(QVariant(QMetaType::fromType<int>())), Value());
    EXPECT_EQ(Value::fromVariant(QVariant(42)), Value(42));
    // Equality is strict about types, so this also proves that a small unsigned number arrives as
    // Int, not as Float.
    EXPECT_EQ(Value::fromVariant(QVariant(qulonglong(7))), Value(7));
    EXPECT_EQ(Value::fromVariant(QVariant(1.25)), Value(1.25));
    EXPECT_EQ(Value::fromVariant(QVariant(u"ž"_s)), Value(u"ž"_s));
    EXPECT_EQ(Value::fromVariant(QVariant(QDate(2026, 1, 1))), Value::fromDate(QDate(2026, 1, 1)));
    EXPECT_EQ(Value::fromVariant(QVariant(true)), Value(true));
    EXPECT_EQ(Value(3).toVariant(), QVariant(qint64(3)));
    EXPECT_EQ(Value::fromDate(QDate(2026, 1, 1)).toVariant().toDateTime(),
              QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
}

} // namespace
