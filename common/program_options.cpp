/*
 * Sorts a command line into the shared options and the program's own arguments, then answers the
 * options that end the run at once. Parsing prints nothing: parseProgramOptions records an action,
 * folders and at most one problem, and answerProgramOptions turns that record into output and an
 * exit code. The site folder is handed back without being applied here. takeSiteOption is a
 * separate way in that edits the caller's list and reports no other option.
 */
#include "common/program_options.h"

#include "common/site.h"

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace common {
namespace {

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

ProgramOptions parseProgramOptions(const QStringList& arguments, const SwitchTest& isOwnSwitch,
                                   const ValueTest& isValue, bool allowInitSite) {
    ProgramOptions o;
    using Action = ProgramOptions::Action;
    // The first problem is kept and later ones are dropped. Unknown replaces an action already
    // chosen, so "--help --bogus" ends with exit code 2.
    const auto unknown = [&o](const QString& problem) {
        if (o.action != Action::Unknown) {
            o.action = Action::Unknown;
            o.problem = problem;
        }
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // "--name DIR" or "--name=DIR": the folder (empty, and the option unknown, when missing);
        // nothing when a is not that option.
        const auto folderOption = [&](const QString& name) -> std::optional<QString> {
            if (a != name && !a.startsWith(name + u'='))
                return std::nullopt;
            const bool joined = a != name;
            // value() gives an empty text past the end, so a trailing "--site" becomes a problem
            // and not a read out of range. The next argument is taken whatever it looks like:
            // "--site --help" names the folder "--help".
            const QString folder = joined ? a.mid(name.size() + 1) : arguments.value(i + 1);
            if (!joined)
                ++i;
            if (folder.isEmpty())
                unknown(u"option "_s + name + u" needs a folder"_s);
            // An empty folder is still an engaged optional, so the chain below stops at this
            // option.
            return folder;
        };
        // Values come before the option tests, so one like "-5" or "/tmp/x" gets through
        // unchanged. Anything that starts with "--site" is exempt and is still parsed.
        if (isValue && isValue(o.arguments) && !a.startsWith(u"--site"_s)) {
            o.arguments << a;
            continue;
        }
        if (a == u"--help"_s || a == u"-h"_s) {
            if (o.action == Action::Run)
                o.action = Action::Help;
        } else if (a == u"--version"_s) {
            if (o.action == Action::Run)
                o.action = Action::Version;
        } else if (const auto site = folderOption(u"--site"_s)) {
            o.site = *site;
        } else if (const auto init =
                       allowInitSite ? folderOption(u"--init-site"_s) : std::nullopt) {
            o.initSite = *init;
            if (!o.initSite.isEmpty() && o.action == Action::Run)
                o.action = Action::InitSite;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            // A lone "-" stays an argument. "--init-site" ends here when allowInitSite is false.
            unknown(u"unknown option "_s + a);
        } else if (a.startsWith(u'/') && !(isOwnSwitch && isOwnSwitch(o.arguments.size(), a))) {
            // An absolute path such as "/tmp/x" also ends here unless isOwnSwitch accepts it.
            unknown(u"unknown switch "_s + a);
        } else {
            o.arguments << a;
        }
    }
    return o;
}

QString takeSiteOption(QStringList& arguments, bool* missing) {
    QString folder;
    *missing = false;
    // i moves on only past an argument that stays, since a removal brings the next one to i.
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& a = arguments[i];
        if (a != u"--site"_s && !a.startsWith(u"--site="_s)) {
            ++i;
            continue;
        }
        const bool joined = a.startsWith(u"--site="_s);
        const QString given = joined ? a.mid(7) : arguments.value(i + 1);
        // a refers into the list, so the folder is copied out before this removal. A trailing
        // "--site" has no partner and goes alone.
        arguments.remove(i, joined || i + 1 >= arguments.size() ? 1 : 2);
        // An empty folder does not undo an earlier one: "--site=/a --site=" returns "/a" with
        // *missing set.
        if (given.isEmpty())
            *missing = true;
        else
            folder = given;
    }
    return folder;
}

QString versionLine(const QString& program) {
    return program + u' ' + QStringLiteral(PREHLEDY_VERSION);
}

int answerProgramOptions(const ProgramOptions& options, const QString& program,
                         const QString& usage) {
    using Action = ProgramOptions::Action;
    switch (options.action) {
    case Action::Run:
        return -1;
    case Action::Help:
        print(stdout, usage);
        return 0;
    case Action::Version:
        print(stdout, versionLine(program) + u'\n');
        return 0;
    case Action::InitSite: {
        QString report;
        const int code = initSite(options.initSite, &report);
        print(code == 0 ? stdout : stderr, report + (report.endsWith(u'\n') ? u""_s : u"\n"_s));
        return code;
    }
    case Action::Unknown:
        print(stderr, program + u": "_s + options.problem + u'\n' + usage.section(u'\n', 0, 0) +
                          u"\nTry '"_s + program + u" --help'.\n"_s);
        return 2;
    }
    return -1;
}

} // namespace common
