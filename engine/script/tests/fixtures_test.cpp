// The scripts of real templates (tests/data, each file names its source) compile, and the
// handlers of one of them run against a test host.

#include "engine/expr/error.h"
#include "engine/expr/tests/test_context.h"
#include "engine/script/script.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine::expr;
using engine::expr::testing::TestContext;
using engine::script::Script;

namespace {

QString dataDir() {
    return qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/engine/script/tests/data/"_s;
}

QString readData(const QString& name) {
    QFile f(dataDir() + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(FixtureScriptsTest, EveryScriptCompiles) {
    const QStringList files = QDir(dataDir()).entryList({u"*.pas"_s}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 8);
    for (const QString& name : files) {
        const QString text = readData(name);
        ASSERT_FALSE(text.isEmpty()) << name.toStdString();
        try {
            const Script s = Script::compile(text);
            EXPECT_FALSE(s.routines().isEmpty() && !text.contains(u"begin"_s))
                << name.toStdString();
        } catch (const Error& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.what();
        }
    }
}

TEST(FixtureScriptsTest, RoutinesOfTheTemplatesAreFound) {
    const struct {
        const char16_t* file;
        QStringList routines;
    } cases[] = {
        {u"hsuzo1-report.pas", {u"MasterData1OnBeforePrint"_s, u"Footer1OnBeforePrint"_s}},
        {u"KonstantinViktorovich-F49MOD.pas",
         {u"Button1OnClick"_s, u"fMainOnActivate"_s, u"btSubOnClick"_s, u"btAddOnClick"_s}},
        {u"SLC-Delphi-Vendas_Carne.pas",
         {u"Picture1OnBeforePrint"_s, u"PIC_LOGODAFIRMAOnBeforePrint"_s,
          u"PageHeader1OnBeforePrint"_s, u"Memo1OnBeforePrint"_s, u"T_ENDOnBeforePrint"_s,
          u"PIC_LOGODAFIRM2OnBeforePrint"_s}},
        {u"atlemarkeng-41.pas", {u"Label2OnClick"_s}},
    };
    for (const auto& c : cases) {
        const Script s = Script::compile(readData(QString::fromUtf16(c.file)));
        EXPECT_EQ(s.routines(), c.routines) << QString::fromUtf16(c.file).toStdString();
    }
}

// hsuzo1: a new page every 25 lines, and the footer pads the page with child bands.
TEST(FixtureScriptsTest, PagePaddingScriptRuns) {
    TestContext ctx;
    ctx.objects = {u"ENGINE"_s, u"CHILD1"_s};
    Script s = Script::compile(readData(u"hsuzo1-report.pas"_s));
    s.runMain(ctx);
    const std::vector<Value> sender{Value::object(u"MasterData1"_s)};
    for (int line = 1; line <= 30; ++line) {
        ctx.system[SystemVariable::LineN] = Value(line);
        s.call(u"MasterData1OnBeforePrint"_s, sender, ctx);
    }
    EXPECT_EQ(ctx.methodCalls, QStringList{u"Engine.NewPage()"_s}); // at line 26
    ctx.methodCalls.clear();
    s.call(u"Footer1OnBeforePrint"_s, sender, ctx);
    // PageLine is 30 mod 25 = 5: twenty child bands fill the page up to 25 lines
    EXPECT_EQ(ctx.methodCalls.size(), 20);
    EXPECT_EQ(ctx.methodCalls.value(0), u"Engine.ShowBand(Child1)"_s);
}

// F49MOD: the dialog buttons move a period by a month with DecodeDate / EncodeDate.
TEST(FixtureScriptsTest, MonthStepScriptRuns) {
    TestContext ctx;
    ctx.objects = {u"DTBEGIN"_s, u"DTEND"_s};
    ctx.properties.insert(u"DTBEGIN.DATE"_s, Value::fromDate(QDate(2026, 1, 31)));
    ctx.properties.insert(u"DTEND.DATE"_s, Value::fromDate(QDate(2026, 3, 15)));
    Script s = Script::compile(readData(u"KonstantinViktorovich-F49MOD.pas"_s));
    s.runMain(ctx);
    s.call(u"btAddOnClick"_s, std::vector<Value>{Value()}, ctx);
    EXPECT_EQ(ctx.properties.value(u"DTBEGIN.DATE"_s), Value::fromDate(QDate(2026, 2, 28)));
    EXPECT_EQ(ctx.properties.value(u"DTEND.DATE"_s), Value::fromDate(QDate(2026, 4, 15)));
    s.call(u"btSubOnClick"_s, std::vector<Value>{Value()}, ctx);
    EXPECT_EQ(ctx.properties.value(u"DTBEGIN.DATE"_s), Value::fromDate(QDate(2026, 1, 31)));
    EXPECT_EQ(ctx.properties.value(u"DTEND.DATE"_s), Value::fromDate(QDate(2026, 3, 15)));
    s.call(u"fMainOnActivate"_s, std::vector<Value>{Value()}, ctx);
    EXPECT_EQ(ctx.properties.value(u"DTBEGIN.DATE"_s), Value::fromDate(QDate(2026, 3, 1)));
    EXPECT_EQ(ctx.properties.value(u"DTEND.DATE"_s), Value::fromDate(QDate(2026, 3, 31)));
}

} // namespace
