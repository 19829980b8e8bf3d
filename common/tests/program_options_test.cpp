/*
 * Feeds tables of command lines to parseProgramOptions and takeSiteOption and compares the
 * results, then checks the shape of versionLine. The two helper functions stand for the program
 * that owns the command line: one tells which slash switches it knows, the other whether the
 * arguments before the current one make it a plain value. parseProgramOptions reports through one
 * result object, while takeSiteOption changes the list it is given. The rows do not depend on each
 * other, and a failure prints the joined command line of its row.
 */
#include "common/program_options.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace common;
using Action = ProgramOptions::Action;

namespace {

// A program whose switches are "/a" and "/b=..." and whose "/v" takes every later argument
// as a value.
bool ownSwitch(qsizetype, const QString& a) {
    // The position is ignored, so a switch is known by its text alone. "/b" without the equals
    // sign is not known.
    return a == u"/a"_s || a.startsWith(u"/b="_s) || a == u"/v"_s;
}
bool value(const QStringList& before) {
    // Only the first argument counts, so "/v" turns the later ones into values just when it leads.
    // The empty test has to come first, because first() needs a list with an element.
    return !before.isEmpty() && before.first() == u"/v"_s;
}

} // namespace

TEST(ProgramOptions, Cases) {
    struct Case {
        QStringList arguments;
        Action action;
        // What is left for the program, in its old order. In the rows for an unknown option or a
        // missing folder it is empty.
        QStringList left;
        // The rows fill these by position and the three share a type, so a swapped pair would
        // still compile.
        QString site, initSite, problem;
    } cases[] = {
        {{}, Action::Run, {}, {}, {}, {}},
        {{u"/a"_s, u"/b=1"_s, u"text"_s}, Action::Run, {u"/a"_s, u"/b=1"_s, u"text"_s}, {}, {}, {}},
        {{u"--help"_s}, Action::Help, {}, {}, {}, {}},
        {{u"/a"_s, u"-h"_s}, Action::Help, {u"/a"_s}, {}, {}, {}},
        {{u"--version"_s, u"--help"_s}, Action::Version, {}, {}, {}, {}},
        {{u"--site=/s"_s, u"/a"_s}, Action::Run, {u"/a"_s}, u"/s"_s, {}, {}},
        {{u"--site"_s, u"/s"_s, u"/a"_s}, Action::Run, {u"/a"_s}, u"/s"_s, {}, {}},
        {{u"--init-site"_s, u"d"_s}, Action::InitSite, {}, {}, u"d"_s, {}},
        {{u"--init-site=d"_s}, Action::InitSite, {}, {}, u"d"_s, {}},
        // Unknown options and switches, and options without their folder.
        {{u"--helpme"_s}, Action::Unknown, {}, {}, {}, u"unknown option --helpme"_s},
        {{u"-x"_s, u"--help"_s}, Action::Unknown, {}, {}, {}, u"unknown option -x"_s},
        {{u"/c"_s}, Action::Unknown, {}, {}, {}, u"unknown switch /c"_s},
        {{u"--site"_s}, Action::Unknown, {}, {}, {}, u"option --site needs a folder"_s},
        {{u"--site="_s}, Action::Unknown, {}, {}, {}, u"option --site needs a folder"_s},
        {{u"--init-site"_s}, Action::Unknown, {}, {}, {}, u"option --init-site needs a folder"_s},
        // A lone "-" is an argument (a file name by custom), not an option.
        {{u"-"_s}, Action::Run, {u"-"_s}, {}, {}, {}},
        // After "/v" everything is a value, except the site folder.
        {{u"/v"_s, u"--help"_s, u"/c"_s, u"--site=/s"_s},
         Action::Run,
         {u"/v"_s, u"--help"_s, u"/c"_s},
         u"/s"_s,
         {},
         {}},
    };
    for (const Case& c : cases) {
        // The last argument makes --init-site known; the check after the loop passes false for the
        // same option.
        const ProgramOptions o = parseProgramOptions(c.arguments, ownSwitch, value, true);
        const std::string name = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(o.action, c.action) << name;
        EXPECT_EQ(o.arguments, c.left) << name;
        EXPECT_EQ(o.site, c.site) << name;
        EXPECT_EQ(o.initSite, c.initSite) << name;
        EXPECT_EQ(o.problem, c.problem) << name;
    }
    // A program without --init-site does not know it.
    EXPECT_EQ(parseProgramOptions({u"--init-site=d"_s}, ownSwitch, value, false).action,
              Action::Unknown);
}

TEST(ProgramOptions, TheSiteOptionTakenOutForAProgramOfItsOwnOptions) {
    struct Case {
        QStringList arguments, left;
        QString site;
        bool missing;
    } cases[] = {
        {{u"12345678"_s}, {u"12345678"_s}, {}, false},
        {{u"--site=/s"_s, u"12345678"_s}, {u"12345678"_s}, u"/s"_s, false},
        {{u"12345678"_s, u"--site"_s, u"/s"_s, u"--help"_s},
         {u"12345678"_s, u"--help"_s},
         u"/s"_s,
         false},
        {{u"--site=/a"_s, u"--site=/b"_s}, {}, u"/b"_s, false},
        {{u"12345678"_s, u"--site"_s}, {u"12345678"_s}, {}, true},
        {{u"--site="_s, u"1"_s}, {u"1"_s}, {}, true},
    };
    // The loop variable is not const because takeSiteOption removes the option, and its folder,
    // from the row's own list.
    for (Case& c : cases) {
        // The name is built before the call, which would otherwise have shortened the command line
        // it shows.
        const std::string name = c.arguments.join(u' ').toStdString();
        // Starts as false for each row, so a true value can only come from this call.
        bool missing = false;
        // Of two site options the last one wins: "--site=/a --site=/b" gives "/b" and leaves
        // nothing in the list. An option without a folder is removed too, but sets missing.
        EXPECT_EQ(takeSiteOption(c.arguments, &missing), c.site) << name;
        EXPECT_EQ(c.arguments, c.left) << name;
        EXPECT_EQ(missing, c.missing) << name;
    }
}

TEST(ProgramOptions, VersionHasFourParts) {
    const QString line = versionLine(u"prehledy"_s);
    // Stops the test here on a mismatch, since the cut below is right only behind this prefix.
    ASSERT_TRUE(line.startsWith(u"prehledy "_s));
    // The name has eight letters and a space follows, so the version starts at index 9. Three dots
    // give four parts.
    EXPECT_EQ(line.mid(9).split(u'.').size(), 4) << line.toStdString();
}
