#include "prehledy/base/start_options.h"

#include <gtest/gtest.h>

using namespace prehledy;

namespace {

struct Case {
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
             EXPECT_FALSE(o.english);
             EXPECT_TRUE(o.report_id.isEmpty());
             EXPECT_EQ(o.group_index, 0);
             EXPECT_FALSE(o.web_mode);
             EXPECT_TRUE(o.hotkey_enabled);
             EXPECT_FALSE(o.unattended);
             EXPECT_FALSE(o.param_mode);
         }},
        {"upper case id selects the report, unattended",
         {u"/ID=12"_qs},
         [](const StartOptions& o) {
             EXPECT_EQ(o.report_id, u"12"_qs);
             EXPECT_TRUE(o.unattended);
         }},
        {"id with letters is dropped",
         {u"/id=12a"_qs},
         [](const StartOptions& o) {
             EXPECT_TRUE(o.report_id.isEmpty());
             EXPECT_FALSE(o.unattended);
         }},
        {"negative or empty id is dropped",
         {u"/id=-3"_qs},
         [](const StartOptions& o) { EXPECT_TRUE(o.report_id.isEmpty()); }},
        {"id: text around the switch stays in the value",
         {u"x/id=5"_qs},
         [](const StartOptions& o) { EXPECT_TRUE(o.report_id.isEmpty()); }},
        {"id: every occurrence of the switch is removed",
         {u"/id=4/id=2"_qs},
         [](const StartOptions& o) { EXPECT_EQ(o.report_id, u"42"_qs); }},
        {"last occurrence wins",
         {u"/id=5"_qs, u"/id=7"_qs},
         [](const StartOptions& o) { EXPECT_EQ(o.report_id, u"7"_qs); }},
        {"a later invalid id clears an earlier one",
         {u"/id=5"_qs, u"/id=x"_qs},
         [](const StartOptions& o) { EXPECT_TRUE(o.report_id.isEmpty()); }},
        {"/aj as a whole argument, any case",
         {u"/AJ"_qs},
         [](const StartOptions& o) { EXPECT_TRUE(o.english); }},
        {"x/aj is not english",
         {u"x/aj"_qs, u"/aj "_qs},
         [](const StartOptions& o) { EXPECT_FALSE(o.english); }},
        {"idfile value lower-cased",
         {u"/idfile=Report1"_qs},
         [](const StartOptions& o) { EXPECT_EQ(o.output_name, u"report1"_qs); }},
        {"id and param: parameter mode, not unattended",
         {u"/id=5"_qs, u"/param"_qs},
         [](const StartOptions& o) {
             EXPECT_EQ(o.report_id, u"5"_qs);
             EXPECT_TRUE(o.param_mode);
             EXPECT_FALSE(o.unattended);
         }},
        {"idsk integer",
         {u"/idsk=3"_qs},
         [](const StartOptions& o) {
             EXPECT_EQ(o.group_index, 3);
             EXPECT_TRUE(o.report_id.isEmpty()); // "/idsk=" is not "/id="
         }},
        {"idsk not an integer gives 0",
         {u"/idsk=3"_qs, u"/idsk=x"_qs},
         [](const StartOptions& o) { EXPECT_EQ(o.group_index, 0); }},
        {"hotkey=ne switches the hot key off, value trimmed and any case",
         {u"/HOTKEY=Ne "_qs},
         [](const StartOptions& o) { EXPECT_FALSE(o.hotkey_enabled); }},
        {"other hotkey values keep it on",
         {u"/hotkey=ano"_qs},
         [](const StartOptions& o) { EXPECT_TRUE(o.hotkey_enabled); }},
        {"web mode with its values",
         {u"/php=PDF"_qs, u"/ico=12345678"_qs, u"/pc=07"_qs, u"/id=7"_qs, u"/idfile=out"_qs},
         [](const StartOptions& o) {
             EXPECT_TRUE(o.web_mode);
             EXPECT_EQ(o.web_format, u"pdf"_qs);
             EXPECT_TRUE(o.webPdf());
             EXPECT_EQ(o.company_id, u"12345678"_qs);
             EXPECT_EQ(o.web_pc, u"07"_qs);
             EXPECT_EQ(o.report_id, u"7"_qs);
             EXPECT_EQ(o.output_name, u"out"_qs);
         }},
        {"empty web format gives HTML",
         {u"/php="_qs},
         [](const StartOptions& o) {
             EXPECT_TRUE(o.web_mode);
             EXPECT_FALSE(o.webPdf());
         }},
        {"flags anywhere inside an argument",
         {u"-/FR3-"_qs, u"/vyber"_qs, u"/IgnPC"_qs},
         [](const StartOptions& o) {
             EXPECT_TRUE(o.preview_mode);
             EXPECT_TRUE(o.select_records);
             EXPECT_TRUE(o.ignore_pc);
         }},
        {"one argument satisfying several switches",
         {u"/param/id=9"_qs},
         [](const StartOptions& o) {
             EXPECT_TRUE(o.param_mode);
             // the value of /id= keeps "/param": not a number
             EXPECT_TRUE(o.report_id.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(parseStartOptions(c.arguments));
    }
}

TEST(StartOptions, WebModeIsDetectedInAnyCase) {
    EXPECT_TRUE(isWebModeCommandLine({u"/id=1"_qs, u"X/PHP=html"_qs}));
    EXPECT_FALSE(isWebModeCommandLine({u"/id=1"_qs, u"/php"_qs}));
}
