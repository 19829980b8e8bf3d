/*
 * Asks the register twice for the same URL and turns each answer into its own result file. The
 * first answer decides how the run goes on: a subject marked as missing, or any exception, ends it
 * before the second request, and "karesor.txt" then stays as an earlier run left it. An empty
 * first answer is reported as a communication error, yet the second request still follows.
 * Settings and URL are made once, in the first part, and reused in the second.
 */
#include "firmlook/lookup.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/paths.h"
#include "firmlook/elementreader.h"
#include "firmlook/lookuperror.h"
#include "firmlook/registerclient.h"
#include "firmlook/settings.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace firmlook {
namespace {

using Clock = std::chrono::steady_clock;

const QString kCommunicationError = u"E - chyba komunikace, nepřístupný ARES"_s;
const QString kNotFound = u"0 - záznam neexistuje"_s;
const QString kInRegister = u" - v záznamu ARES"_s;

QString elapsedSince(Clock::time_point start) {
    return elapsedLine(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
}

// The file is written whole under a temporary name and renamed, so the caller never
// reads half of it.
void writeResult(const QString& path, const QStringList& lines) {
    common::writeFileAtomically(path, common::toCp1250Lines(lines));
}

QString element(const char16_t* name, const QString& answer, bool attributes = false) {
    return readElement(QString::fromUtf16(name), answer, attributes);
}

// "karesor.txt" of a non-empty second answer, without the elapsed-time line.
QStringList secondResult(const QString& answer) {
    // A missing element gives an empty string, not a shorter list, so each field keeps its place:
    // the state first, then a blank, D:OF third, D:DIC fourth.
    QStringList lines{element(u"D:SSU", answer) + kInRegister,
                      QString(),
                      element(u"D:OF", answer, true),
                      element(u"D:DIC", answer, true),
                      element(u"D:N", answer),
                      element(u"D:UC", answer),
                      element(u"D:CD", answer),
                      element(u"D:CO", answer),
                      element(u"D:PSC", answer),
                      element(u"D:NCO", answer),
                      element(u"D:AT", answer),
                      QString()};
    lines += common::splitLines(answer);
    lines += QString();
    return lines;
}

} // namespace

QString elapsedLine(std::chrono::milliseconds elapsed) {
    return QString::number(elapsed.count() % 1000);
}

void runLookup(const QString& ico, const QString& folder) {
    const Clock::time_point programStart = Clock::now();
    const QString karesPath = folder + u"kares.txt"_s;
    const QString karesorPath = folder + u"karesor.txt"_s;
    QString url;
    Settings settings;

    // First answer: does the subject exist, and its sixth flag.
    try {
        settings = readSettings(folder + u"firmlook.ini"_s);
        url = requestUrl(settings.server, ico);
        const QString answer = fetchAnswer(url, settings);
        if (answer.isEmpty()) {
            writeResult(karesPath, {kCommunicationError, elapsedSince(programStart)});
        } else {
            // A missing D:PZA reads as empty and so counts as an existing subject.
            if (element(u"D:PZA", answer) == u"0") {
                writeResult(karesPath, {kNotFound});
                return;
            }
            const QString flags = element(u"D:PSU", answer);
            // Flags "ABCDEF" give "F"; with fewer than six characters mid() is empty and the line
            // starts with the suffix.
            writeResult(karesPath, {flags.mid(5, 1) + kInRegister, elapsedSince(programStart)});
        }
    } catch (const std::exception&) {
        // Reached by an undecodable reference in D:PZA or D:PSU as well as by a failed request.
        writeResult(karesPath, {kCommunicationError, elapsedSince(programStart)});
        return;
    }

    // Second answer: the subject's state, name, tax number, address and the whole answer.
    const Clock::time_point secondStart = Clock::now();
    QStringList lines;
    try {
        const QString answer = fetchAnswer(url, settings);
        if (!answer.isEmpty())
            lines = secondResult(answer);
    } catch (const std::exception&) {
        // The list is assigned after all elements are read, so one bad reference yields the error
        // line alone, not half a result.
        lines.clear();
    }
    if (lines.isEmpty())
        lines = {kCommunicationError};
    lines += elapsedSince(secondStart);
    writeResult(karesorPath, lines);
}

} // namespace firmlook
