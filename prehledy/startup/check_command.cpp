/*
 * Runs a check of the report catalogue from the command line. takeCheckCommand pulls the check's
 * own options out of the argument list and leaves the rest in place; runCheckCommand then tests
 * the report paths, connects to the database, looks for the catalogue table, runs the check and
 * writes the reports asked for. The result goes to standard output, progress and failures to
 * standard error, so either can be redirected without the other. runCheckCommand returns 2 when
 * the check cannot be carried out or a report cannot be written; otherwise the check result
 * supplies the exit code.
 */
#include "prehledy/startup/check_command.h"

#include "prehledy/base/catalogue_names.h"
#include "prehledy/base/program_settings.h"
#include "prehledy/check/catalogue_check.h"
#include "prehledy/check/check_report.h"
#include "prehledy/check/report_texts.h"
#include "prehledy/check/sql_check.h"
#include "prehledy/startup/host_profile.h"
#include "prehledy/ui/texts.h"

#include "common/error.h"
#include "common/inifile.h"
#include "db/error.h"
#include "db/statement_check.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace prehledy {

namespace {

// The program's messages separate their lines with CR, as its message boxes take them; on a
// terminal a CR would return to the start of the line and the next line would hide the first.
void print(FILE* stream, const QString& text) {
    QString lines = text;
    // The pair CR LF has to go first: replacing single CRs first would turn it into two line ends
    // and leave an empty line between the messages.
    lines.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    const QByteArray bytes = lines.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Callers fill in the placeholders after the choice, so both wordings must carry the same %1, %2
// and so on with the same meaning.
QString tr(bool english, const QString& czech, const QString& englishText) {
    return english ? englishText : czech;
}

// The terminal's line of progress: rewritten in place on a terminal (at most ten times a
// second), a line every hundred definitions into a file or a pipe.
class TerminalProgress {
public:
    explicit TerminalProgress(bool english) : english_(english), tty_(isatty(fileno(stderr))) {
        timer_.start();
    }
    // On a terminal a call within 100 ms of the last shown line is dropped, except the final one,
    // which has to appear because it also ends the line. Elsewhere 250 definitions reported one by
    // one give lines at 100, 200 and 250.
    void operator()(int done, int total, const QString& title) {
        if (tty_) {
            if (done != total && timer_.elapsed() - shown_ < 100)
                return;
            shown_ = timer_.elapsed();
            // The title is put in last, so a "%1" inside it is not taken for a placeholder.
            QString line = tr(english_, u"Kontrola %1/%2: %3"_s, u"Checking %1/%2: %3"_s)
                               .arg(done)
                               .arg(total)
                               .arg(title);
            // 77 characters and the ellipsis make 78, which keeps the line in one row of an
            // 80-column terminal. A wrapped line could not be rewritten, as CR returns only to the
            // start of the last row.
            if (line.size() > 78)
                line = line.left(77) + u'…';
            // Written directly and not through print(), which would turn the leading CR into a
            // line end. The escape sequence after it erases the rest of a longer previous line.
            const QByteArray bytes =
                (u"\r\033[K"_s + line + (done == total ? u"\n"_s : QString())).toLocal8Bit();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            std::fflush(stderr);
        } else if (done % 100 == 0 || done == total) {
            print(stderr,
                  tr(english_, u"Kontrola %1/%2\n"_s, u"Checking %1/%2\n"_s).arg(done).arg(total));
        }
    }

private:
    bool english_;
    bool tty_;
    QElapsedTimer timer_;
    // Lies far enough back for the first call to pass the time test: at 0 ms elapsed, 0 - (-1000)
    // is 1000, not below 100.
    qint64 shown_ = -1000;
};

// The findings for people on standard output, when no report file was asked for, and the
// summary line always.
void printResult(const check::CheckResult& result, bool english, bool findings) {
    QString out;
    if (findings) {
        for (const check::DefinitionResult& d : result.definitions) {
            if (d.findings.isEmpty())
                continue;
            out += u"\n%1 %2\n"_s.arg(d.id).arg(d.title);
            for (const check::Finding& f : d.findings) {
                const QString severity = check::report::severityCaption(f.severity, english);
                // The four texts go in with one call, so a percent sign and digit in a finding's
                // own text stay as they are.
                out += u"  %1 [%2] %3: %4\n"_s.arg(severity, f.kind, f.where, f.text);
            }
        }
        if (!out.isEmpty())
            out += u'\n';
    }
    out += tr(english,
              u"Zkontrolováno sestav: %1 za %2. S chybou: %3 (chyb %4), upozornění %5, "
              u"neověřeno %6.\n"_s,
              u"Definitions checked: %1 in %2. With errors: %3 (%4 errors), %5 warnings, %6 "
              u"not checked.\n"_s)
               .arg(result.definitions.size())
               .arg(check::report::durationText(result.milliseconds, english))
               .arg(result.definitionsWithErrors())
               .arg(result.count(check::Severity::Error))
               .arg(result.count(check::Severity::Warning))
               .arg(result.count(check::Severity::NotChecked));
    print(stdout, out);
}

} // namespace

// Without --check the list is left untouched, even if it holds --json or --id. Only the first
// problem met is kept, and parsing goes on after it so that the remaining options are still
// removed. runCheckCommand reads neither requested nor problem, so the caller has to look at both
// first.
CheckCommand takeCheckCommand(QStringList& arguments) {
    CheckCommand c;
    if (!arguments.contains(u"--check"_s))
        return c;
    c.requested = true;
    // Takes an option in either form, "--json=a" or "--json a", and returns false without touching
    // anything when the argument at i is something else. After a match i stays put, because the
    // removal moves the next argument into its place.
    const auto valueOption = [&](qsizetype& i, const QString& name, QString& into) {
        const QString& a = arguments[i];
        if (a != name && !a.startsWith(name + u'='))
            return false;
        const bool joined = a != name;
        if (!into.isEmpty() && c.problem.isEmpty())
            c.problem = u"option "_s + name + u" given twice"_s;
        // The value must be copied out before the removal below, since a refers into the list.
        // With the option last in the list, value() yields an empty string, only one entry is
        // removed and the option is reported as lacking its value.
        into = joined ? a.mid(name.size() + 1) : arguments.value(i + 1);
        arguments.remove(i, joined || i + 1 >= arguments.size() ? 1 : 2);
        if (into.isEmpty() && c.problem.isEmpty())
            c.problem = u"option "_s + name + u" needs a value"_s;
        return true;
    };
    for (qsizetype i = 0; i < arguments.size();) {
        QString id;
        if (arguments[i] == u"--check"_s) {
            arguments.remove(i);
        } else if (valueOption(i, u"--json"_s, c.json) || valueOption(i, u"--html"_s, c.html) ||
                   valueOption(i, u"--pdf"_s, c.pdf)) {
        } else if (valueOption(i, u"--id"_s, id)) {
            bool ok = false;
            const qint64 n = id.toLongLong(&ok);
            // An empty value also fails the conversion, but valueOption has already set a problem
            // for it, and that more fitting message stays.
            if (ok)
                c.id = n;
            else if (c.problem.isEmpty())
                c.problem = u"option --id needs a whole number, not \""_s + id + u'"';
        } else {
            // Only a foreign argument advances the index; it stays in the list in its original
            // order.
            ++i;
        }
    }
    // Two reports into one file: the later would silently replace the earlier.
    const QList<std::pair<QString, QString>> files = {
        {u"--json"_s, c.json}, {u"--html"_s, c.html}, {u"--pdf"_s, c.pdf}};
    // Absolute paths are compared so that two spellings of one file match: in the folder /tmp,
    // "out" and "/tmp/out" are the same. The outer loop stops as soon as any problem is known.
    for (qsizetype i = 0; i < files.size() && c.problem.isEmpty(); ++i)
        for (qsizetype j = i + 1; j < files.size(); ++j)
            if (!files[i].second.isEmpty() && QFileInfo(files[i].second).absoluteFilePath() ==
                                                  QFileInfo(files[j].second).absoluteFilePath()) {
                c.problem = u"options "_s + files[i].first + u" and "_s + files[j].first +
                            u" name the same file "_s + files[i].second;
                break;
            }
    return c;
}

int runCheckCommand(const CheckCommand& command, const StartOptions& options) {
    const bool english = options.english;
    // A report that cannot be written is told before the check, not after a minute of it.
    for (const QString& file : {command.json, command.html, command.pdf}) {
        if (file.isEmpty())
            continue;
        const QFileInfo folder(QFileInfo(file).absolutePath());
        // Tested apart from the parent folder, which may well be writable when the path itself
        // names an existing folder.
        if (QFileInfo(file).isDir()) {
            print(stderr, tr(english, u"Zprávu %1 nelze zapsat: je to složka.\n"_s,
                             u"The report %1 cannot be written: it is a folder.\n"_s)
                              .arg(file));
            return 2;
        }
        if (!folder.isDir() || !folder.isWritable()) {
            print(stderr,
                  tr(english,
                     u"Zprávu %1 nelze zapsat: složka %2 neexistuje nebo do ní nelze psát.\n"_s,
                     u"The report %1 cannot be written: the folder %2 does not exist or is not "
                     u"writable.\n"_s)
                      .arg(file, folder.filePath()));
            return 2;
        }
    }
    // The connection a run of this workstation makes: the host's settings, else the program's.
    HostProfile host = detectHost(true);
    db::ConnectionSettings settings;
    try {
        // The program's defaults come first, as the host's settings are then laid over them.
        settings = defaultConnectionSettings();
        applyHostSettings(host, settings);
    } catch (const common::Error& error) {
        print(stderr, error.wording(english) + u'\n');
        return 2;
    }
    // A server that stops answering (a prepare the session's time bound does not stop) ends
    // the check with the lost connection's message instead of hanging.
    settings.readTimeout = check::answerSeconds;
    // The time limit has to be in the settings before the connection is built from them.
    db::Connection connection(settings);
    try {
        connection.connect();
        // Both this and the dealer lookup work through the open connection, so they follow
        // connect(). The lookup is also done before host goes into the check's context.
        db::boundStatementTime(connection, check::statementSeconds);
        if (needsDealerLookup(host))
            lookupDealer(connection, host.raw_pc_number, host);
    } catch (const db::Error& error) {
        print(stderr, texts::connectionError(settings.database,
                                             QString::number(error.number()) + u' ' + error.text(),
                                             host.settings_file, english) +
                          u'\n');
        // A --site folder without its settings: the built-in defaults were tried, say why.
        if (!host.settings_file.isEmpty() && !QFileInfo::exists(host.settings_file))
            print(stderr, tr(english, u"Soubor nastavení %1 neexistuje.\n"_s,
                             u"The settings file %1 does not exist.\n"_s)
                              .arg(host.settings_file));
        return 2;
    }
    const CatalogueTableNames tables;
    try {
        // The catalogue table by its exact name (a LIKE pattern would take "_" for any letter);
        // one spelt in another case is named, as the server tells the two apart.
        const QString found = connection.queryValue(
            u"select table_name from information_schema.tables where table_schema = database() "
            u"and lower(table_name) = \""_s +
            connection.quote(tables.definitions.toLower()) + u"\" order by table_name = \""_s +
            connection.quote(tables.definitions) + u"\" desc limit 1"_s);
        // This comparison heeds letter case, unlike the query's condition, so a table spelt in
        // another case ends here too. A null name means that no spelling was found, and the second
        // sentence is left out.
        if (found != tables.definitions) {
            QString text = tr(english, u"V databázi %1 není katalog sestav (tabulka %2)."_s,
                              u"The database %1 holds no report catalogue (table %2)."_s)
                               .arg(settings.database, tables.definitions);
            if (!found.isNull())
                text += tr(english,
                           u" Je v ní tabulka %1, která se liší jen velikostí písmen; server "
                           u"rozlišuje velikost písmen v názvech tabulek."_s,
                           u" It has the table %1, differing only in letter case; the server "
                           u"tells letter cases apart in table names."_s)
                            .arg(found);
            print(stderr, text + u'\n');
            return 2;
        }
        check::Schema schema = check::Schema::load(connection);
        // The date is read once here, so a check that runs past midnight keeps the day it began
        // with.
        check::CheckContext context{connection,
                                    schema,
                                    host,
                                    common::DriveMap(common::IniFile(ownSettingsPath())),
                                    english,
                                    QDate::currentDate(),
                                    tables.definitions};

        check::Selection selection;
        // An id given with --id wins over the one from the general start options; the group is
        // passed on in either case.
        if (command.id)
            selection.id = command.id;
        else if (!options.report_id.isEmpty())
            selection.id = options.report_id.toLongLong();
        selection.group = options.group_index;

        TerminalProgress progress(english);
        const check::CheckResult result = check::checkCatalogue(context, selection, progress);
        // Only a definition asked for by id can be missing. A catalogue or group without
        // definitions goes on as a result with a count of zero.
        if (selection.id && result.definitions.isEmpty()) {
            print(stderr, texts::reportMissing(QString::number(*selection.id), english) + u'\n');
            return 2;
        }
        const bool files =
            !command.json.isEmpty() || !command.html.isEmpty() || !command.pdf.isEmpty();
        // Write failures are caught here, apart from the outer handlers, because the finished
        // result is still at hand and its summary can be printed.
        try {
            if (!command.json.isEmpty())
                check::writeJson(result, command.json);
            if (!command.html.isEmpty())
                check::writeHtml(result, command.html, english);
            if (!command.pdf.isEmpty())
                check::writePdf(result, command.pdf, english);
        } catch (const common::Error& error) {
            // Getting here means that a report path was given, so files is true and just the
            // summary line is printed. Reports written before the failing one stay on disk: if the
            // HTML fails, the JSON is already there.
            printResult(result, english, !files);
            print(stderr, error.wording(english) + u'\n');
            return 2;
        }
        printResult(result, english, !files);
        return result.exitCode();
    } catch (const db::Error& error) {
        // The server went away in the middle: say so, not only the client library's words.
        if (error.connectionFailed())
            print(stderr,
                  tr(english,
                     u"Spojení se serverem %1 se během kontroly přerušilo; nic nebylo "
                     u"zapsáno. Důvod: %2\n"_s,
                     u"The connection to the server %1 was lost during the check; "
                     u"nothing was written. Reason: %2\n"_s)
                      .arg(settings.host + u':' + QString::number(settings.port), error.text()));
        else
            print(stderr, error.wording(english) + u'\n');
        return 2;
    } catch (const common::Error& error) {
        print(stderr, error.wording(english) + u'\n');
        return 2;
    }
}

} // namespace prehledy
