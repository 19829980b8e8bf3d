/*
 * Checks the command-line parser through a table: each row holds a name, the arguments and a
 * lambda with its expectations, and one loop parses the arguments and hands the result to the
 * lambda. Rows share no state, since each gets a freshly parsed StartOptions. A second test covers
 * the separate scan for web mode.
 */
#include "prehledy/base/start_options.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace prehledy;

namespace {

// One row of the table. The check receives the whole parsed result, so a row tests just the fields
// it is about.
struct Case {
    // Shown by SCOPED_TRACE in a failure, because all rows run inside one test.
    const char* name;
    QStringList arguments;
    std::function<void(const StartOptions&)> check;
};

} // namespace

TEST(StartOptions, TableOfCases) {
    const std::vector<Case> cases = {
        {"no arguments: defaults",
         {},
         [](const StartOptions& o) {
             // With no arguments the initial values must come through; hotkey_enabled is the one
             // flag here that starts as true.
             EXPECT_FALSE(o.english);
             EXPECT_TRUE(o.report_id.isEmpty());
             EXPECT_EQ(o.group_index, 0);
             EXPECT_FALSE(o.web_mode);
             EXPECT_TRUE(o.hotkey_enabled);
             EXPECT_FALSE(o.unattended);
             EXPECT_FALSE(o.param_mode);
         }},
        {"upper case id selects the report, unattended",
         {u"/ID=12"_s},
         [](const StartOptions& o) {
             // The argument is lower-cased before the tests, so "/ID=" matches "/id=" and leaves
             // "12".
             EXPECT_EQ(o.report_id, u"12"_s);
             EXPECT_TRUE(o.unattended);
         }},
        {"id with letters is dropped",
         {u"/id=12a"_s},
         [](const StartOptions& o) {
             // One letter rejects the whole value "12a"; the leading 12 is not kept. With
             // report_id empty, unattended stays false too.
             EXPECT_TRUE(o.report_id.isEmpty());
             EXPECT_FALSE(o.unattended);
         }},
        {"negative or empty id is dropped",
         {u"/id=-3"_s},
         [](const StartOptions& o) { EXPECT_TRUE(o.report_id.isEmpty()); }},
        {"id: text around the switch stays in the value",
         {u"x/id=5"_s},
         [](const StartOptions& o) { EXPECT_TRUE(o.report_id.isEmpty()); }},
        {"id: every occurrence of the switch is removed",
         {u"/id=4/id=2"_s},
         [](const StartOptions& o) { EXPECT_EQ(o.report_id, u"42"_s); }},
        {"last occurrence wins",
         {u"/id=5"_s, u"/id=7"_s},
         [](const StartOptions& o) { EXPECT_EQ(o.report_id, u"7"_s); }},
        {"a later invalid id clears an earlier one",
         {u"/id=5"_s, u"/id=x"_s},
         [](const StartOptions& o) { EXPECT_TRUE(o.report_id.isEmpty()); }},
        {"/aj as a whole argument, any case",
         {u"/AJ"_s},
         [](const StartOptions& o) { EXPECT_TRUE(o.english); }},
        {"x/aj is not english",
         {u"x/aj"_s, u"/aj "_s},
         [](const StartOptions& o) { EXPECT_FALSE(o.english); }},
        {"idfile value lower-cased",
         {u"/idfile=Report1"_s},
         [](const StartOptions& o) { EXPECT_EQ(o.output_name, u"report1"_s); }},
        {"id and param: parameter mode, not unattended",
         {u"/id=5"_s, u"/param"_s},
         [](const StartOptions& o) {
             // The id is kept in parameter mode; only the derived unattended flag changes.
             EXPECT_EQ(o.report_id, u"5"_s);
             EXPECT_TRUE(o.param_mode);
             EXPECT_FALSE(o.unattended);
         }},
        {"idsk integer",
         {u"/idsk=3"_s},
         [](const StartOptions& o) {
             EXPECT_EQ(o.group_index, 3);
             EXPECT_TRUE(o.report_id.isEmpty()); // "/idsk=" is not "/id="
         }},
        {"idsk not an integer gives 0",
         {u"/idsk=3"_s, u"/idsk=x"_s},
         [](const StartOptions& o) { EXPECT_EQ(o.group_index, 0); }},
        {"hotkey=ne switches the hot key off, value trimmed and any case",
         {u"/HOTKEY=Ne "_s},
         [](const StartOptions& o) { EXPECT_FALSE(o.hotkey_enabled); }},
        {"other hotkey values keep it on",
         {u"/hotkey=ano"_s},
         [](const StartOptions& o) { EXPECT_TRUE(o.hotkey_enabled); }},
        {"web mode with its values",
         {u"/php=PDF"_s, u"/ico=12345678"_s, u"/pc=07"_s, u"/id=7"_s, u"/idfile=out"_s},
         [](const StartOptions& o) {
             EXPECT_TRUE(o.web_mode);
             // webPdf() compares with lower-case "pdf", so "PDF" selects PDF only because the
             // argument was lower-cased.
             EXPECT_EQ(o.web_format, u"pdf"_s);
             EXPECT_TRUE(o.webPdf());
             EXPECT_EQ(o.company_id, u"12345678"_s);
             // The value is kept as text, so the leading zero survives.
             EXPECT_EQ(o.web_pc, u"07"_s);
             EXPECT_EQ(o.report_id, u"7"_s);
             EXPECT_EQ(o.output_name, u"out"_s);
         }},
        {"empty web format gives HTML",
         {u"/php="_s},
         [](const StartOptions& o) {
             // The switch alone turns web mode on; an empty format differs from "pdf", so HTML is
             // chosen.
             EXPECT_TRUE(o.web_mode);
             EXPECT_FALSE(o.webPdf());
         }},
        {"flags anywhere inside an argument",
         {u"-/FR3-"_s, u"/vyber"_s, u"/IgnPC"_s},
         [](const StartOptions& o) {
             // The characters around "/fr3" do not matter, as a flag has no value to read.
             EXPECT_TRUE(o.preview_mode);
             EXPECT_TRUE(o.select_records);
             EXPECT_TRUE(o.ignore_pc);
         }},
        {"one argument satisfying several switches",
         {u"/param/id=9"_s},
         [](const StartOptions& o) {
             // Both tests match this one argument; removing "/id=" from "/param/id=9" leaves
             // "/param9".
             EXPECT_TRUE(o.param_mode);
             // the value of /id= keeps "/param": not a number
             EXPECT_TRUE(o.report_id.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        // Names the row in a failure reported from inside its lambda.
        SCOPED_TRACE(c.name);
        c.check(parseStartOptions(c.arguments));
    }
}

TEST(StartOptions, WebModeIsDetectedInAnyCase) {
    EXPECT_TRUE(isWebModeCommandLine({u"/id=1"_s, u"X/PHP=html"_s}));
    // Without the equals sign the switch is not recognised.
    EXPECT_FALSE(isWebModeCommandLine({u"/id=1"_s, u"/php"_s}));
}
