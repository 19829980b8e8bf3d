// The scripts of real templates (tests/data, each file names its source, and every template of
// the project) compile, and the handlers of some of them run against a test host.

#include "engine/expr/error.h"
#include "engine/expr/tests/test_context.h"
#include "engine/script/script.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine::expr;
using engine::expr::testing::TestContext;
using engine::script::Script;

namespace {

// With the environment variable unset the path starts at "/engine", so no test data is found and
// the tests that need it fail.
QString dataDir() {
    return qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/engine/script/tests/data/"_s;
}

QString readData(const QString& name) {
    QFile f(dataDir() + name);
    // A missing file looks like an empty one. An empty source compiles, so callers notice it by an
    // empty text or by missing routines.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(FixtureScriptsTest, EveryScriptCompiles) {
    const QStringList files = QDir(dataDir()).entryList({u"*.pas"_s}, QDir::Files, QDir::Name);
    // A wrong directory would give an empty list and a loop that checks nothing; the lower bound
    // turns that into a failure.
    ASSERT_GE(files.size(), 8);
    for (const QString& name : files) {
        const QString text = readData(name);
        ASSERT_FALSE(text.isEmpty()) << name.toStdString();
        try {
            const Script s = Script::compile(text);
            // A script without routines is accepted only if its text contains "begin", which tells
            // a lone main block from a parse that found nothing.
            EXPECT_FALSE(s.routines().isEmpty() && !text.contains(u"begin"_s))
                << name.toStdString();
        } catch (const Error& e) {
            // Records the failure and goes on, so one run reports all the scripts that do not
            // compile.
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
        // Compares the complete list, so the spelling, the source order and the absence of further
        // routines are checked together.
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
        // The row number is set in the host before the call, because the script reads it through
        // the context.
        ctx.system[SystemVariable::LineN] = Value(line);
        s.call(u"MasterData1OnBeforePrint"_s, sender, ctx);
    }
    EXPECT_EQ(ctx.methodCalls, QStringList{u"Engine.NewPage()"_s}); // at line 26
    // Drops the page break of the loop above, so the size checked below counts the footer's calls
    // alone.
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
    // 31 January has no counterpart in February, so this date tests the end of a month, while 15
    // March tests a plain step.
    ctx.properties.insert(u"DTBEGIN.DATE"_s, Value::fromDate(QDate(2026, 1, 31)));
    ctx.properties.insert(u"DTEND.DATE"_s, Value::fromDate(QDate(2026, 3, 15)));
    Script s = Script::compile(readData(u"KonstantinViktorovich-F49MOD.pas"_s));
    s.runMain(ctx);
    // The handler takes a Sender, and the number of arguments must match, so an empty Value is
    // passed for it.
    s.call(u"btAddOnClick"_s, std::vector<Value>{Value()}, ctx);
    EXPECT_EQ(ctx.properties.value(u"DTBEGIN.DATE"_s), Value::fromDate(QDate(2026, 2, 28)));
    EXPECT_EQ(ctx.properties.value(u"DTEND.DATE"_s), Value::fromDate(QDate(2026, 4, 15)));
    s.call(u"btSubOnClick"_s, std::vector<Value>{Value()}, ctx);
    // Going back from 28 February gives 31 January, not 28 January: the last day of a month moves
    // to the last day of the other month.
    EXPECT_EQ(ctx.properties.value(u"DTBEGIN.DATE"_s), Value::fromDate(QDate(2026, 1, 31)));
    EXPECT_EQ(ctx.properties.value(u"DTEND.DATE"_s), Value::fromDate(QDate(2026, 3, 15)));
    s.call(u"fMainOnActivate"_s, std::vector<Value>{Value()}, ctx);
    // Activating the form replaces both dates with the first and last day of one month and does
    // not shift the period left by the buttons.
    EXPECT_EQ(ctx.properties.value(u"DTBEGIN.DATE"_s), Value::fromDate(QDate(2026, 3, 1)));
    EXPECT_EQ(ctx.properties.value(u"DTEND.DATE"_s), Value::fromDate(QDate(2026, 3, 31)));
}

// The ScriptText.Text attribute of a template, its XML character references decoded.
QString scriptOfTemplate(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // A quote inside an XML attribute written in double quotes must be escaped, so the first plain
    // quote ends the value. The negated class also matches line breaks.
    static const QRegularExpression attribute(uR"re(ScriptText\.Text="([^"]*)")re"_s);
    const QRegularExpressionMatch m = attribute.match(text);
    if (!m.hasMatch())
        return {};
    QString raw = m.captured(1);
    QString out;
    static const QRegularExpression reference(u"&(#x[0-9A-Fa-f]+|#[0-9]+|[a-z]+);"_s);
    // End of the last reference handled. For "a&lt;b" the loop copies "a", adds "<" and moves this
    // to 5; the tail "b" is added after the loop.
    qsizetype last = 0;
    for (auto it = reference.globalMatch(raw); it.hasNext();) {
        const QRegularExpressionMatch r = it.next();
        out += raw.mid(last, r.capturedStart() - last);
        const QString name = r.captured(1);
        // The hexadecimal form must be tested first, since it starts with "#" too. "#xD" and "#13"
        // both give character 13. A name that is not in the list below stays as written.
        if (name.startsWith(u"#x"_s))
            out += QChar(static_cast<char16_t>(name.mid(2).toUInt(nullptr, 16)));
        else if (name.startsWith(u'#'))
            out += QChar(static_cast<char16_t>(name.mid(1).toUInt()));
        else
            out += name == u"lt"_s     ? u"<"_s
                   : name == u"gt"_s   ? u">"_s
                   : name == u"amp"_s  ? u"&"_s
                   : name == u"quot"_s ? u"\""_s
                   : name == u"apos"_s ? u"'"_s
                                       : r.captured(0);
        last = r.capturedEnd();
    }
    // Without any reference last is still 0, and the whole text is returned.
    return out + raw.mid(last);
}

// Every template of the project: the engine's corpus, the delivered and the demo templates.
TEST(FixtureScriptsTest, EveryTemplateOfTheProjectHasAScriptThatCompiles) {
    const QString root = qEnvironmentVariable("PREHLEDY_SOURCE_DIR");
    int scripts = 0;
    QStringList failures;
    for (const char16_t* folder : {u"/engine/tests/data", u"/engine/graphics/tests/data",
                                   u"/Tdranel/fr3", u"/demo/templates", u"/prehledy/dist"}) {
        // A folder that does not exist yields no files; the count at the end notices if too little
        // was found.
        QDirIterator it(root + QString::fromUtf16(folder), {u"*.fr3"_s, u"*.FR3"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString script = scriptOfTemplate(path);
            // Templates without a script are passed over and do not count towards the minimum.
            if (script.trimmed().isEmpty())
                continue;
            ++scripts;
            try {
                Script::compile(script);
            } catch (const Error& e) {
                // Failures are collected with the path below the root, so a single run lists all
                // of them.
                failures.append(path.mid(root.size()) + u": "_s + e.text());
            }
        }
    }
    // Keeps the test from passing when the folders are missing or the attribute is no longer
    // recognised.
    EXPECT_GE(scripts, 20);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

// A test host that counts what the script asks of the engine object.
struct CountingContext : TestContext {
    int engineAsked = 0;
    Value getMember(const Value& object, const QString& name) override {
        // The comparison adds 1 or 0. Reads and writes of properties are counted, method calls are
        // not; the request then goes to the base class as usual.
        engineAsked += object.stringValue() == u"Engine"_s;
        return TestContext::getMember(object, name);
    }
    void setMember(const Value& object, const QString& name, const Value& value) override {
        engineAsked += object.stringValue() == u"Engine"_s;
        TestContext::setMember(object, name, value);
    }
};

// Forms that template designers write (report-idioms.pas): a with block over a memo and the
// engine, an older field in brackets, a system colour. The engine is asked for the memo's
// names once, not on every row.
TEST(FixtureScriptsTest, DesignerWithBlocksReachTheMemoThroughTheEngine) {
    CountingContext ctx;
    ctx.objects = {u"ENGINE"_s, u"MEMO31"_s};
    ctx.subObjects = {};
    // The font is a property whose value is another object. The name of that object, Memo31.Font,
    // is the start of the key under which its colour is stored.
    ctx.properties.insert(u"MEMO31.FONT"_s, Value::object(u"Memo31.Font"_s));
    ctx.properties.insert(u"MEMO31.FONT.COLOR"_s, Value(0));
    ctx.properties.insert(u"MEMO31.VISIBLE"_s, Value(true));
    ctx.properties.insert(u"MEMO31.COLOR"_s, Value(0));
    ctx.properties.insert(u"ENGINE.FINALPASS"_s, Value(true));
    Script s = Script::compile(readData(u"report-idioms.pas"_s));
    s.runMain(ctx);
    const std::vector<Value> sender{Value::object(u"Memo31"_s)};
    // The same handler runs with a quantity and with zero. Zero must hide the memo and turn its
    // text white, and the first row shows the opposite state.
    for (const auto& [quantity, colour, visible] :
         {std::tuple{5, 0x000000, true}, std::tuple{0, 0xFFFFFF, false}}) {
        ctx.fields.insert(u"FRDBNAKLOT.KOLOTP"_s, Value(quantity));
        s.call(u"Memo31OnBeforePrint"_s, sender, ctx);
        EXPECT_EQ(ctx.properties.value(u"MEMO31.FONT.COLOR"_s), Value(colour)) << quantity;
        EXPECT_EQ(ctx.properties.value(u"MEMO31.VISIBLE"_s), Value(visible)) << quantity;
        // Both arms are qint64, so the conditional expression has one type for Value.
        EXPECT_EQ(ctx.properties.value(u"MEMO31.COLOR"_s),
                  Value(visible ? qint64(0) : qint64(-16777216 + 29)));
    }
    Value total;
    ASSERT_TRUE(s.global(u"Soucet"_s, total));
    // The two rows brought 5 and 0.
    EXPECT_EQ(total, Value(5)); // counted in the final pass only
    // The count starts after two rows have run, so lookups made at the first use of a name do not
    // disturb the figure per row.
    const int asked = ctx.engineAsked;
    for (int row = 0; row < 10; ++row)
        s.call(u"Memo31OnBeforePrint"_s, sender, ctx);
    EXPECT_EQ(ctx.engineAsked - asked, 10); // FinalPass, once a row
}

} // namespace
