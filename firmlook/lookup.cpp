#include "firmlook/lookup.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/paths.h"
#include "firmlook/elementreader.h"
#include "firmlook/lookuperror.h"
#include "firmlook/registerclient.h"
#include "firmlook/restanswer.h"
#include "firmlook/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <memory>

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

// A result file could not be written; the text says which and why.
struct NotWritten {
    QString reason;
};

// The file is written whole under a temporary name and renamed, so the caller never
// reads half of it.
void writeResult(const QString& path, const QStringList& lines) {
    QString reason;
    if (common::writeFileAtomically(path, common::toCp1250Lines(lines), &reason))
        return;
    // A folder without the right to write is said in Czech; other causes are the system's.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isWritable())
        reason = common::folderProblem(folder, false);
    throw NotWritten{u"soubor "_s + path + u" nelze zapsat: "_s + reason};
}

QString element(const char16_t* name, const QString& answer, bool attributes = false) {
    return readElement(QString::fromUtf16(name), answer, attributes);
}

// One of the register's interfaces: how it is asked and how its answer is read.
class Service {
public:
    virtual ~Service() = default;
    // The answer; empty for an empty answer. Throws LookupError.
    virtual QString ask() const = 0;
    // The register knows no such subject.
    virtual bool notFound(const QString& answer) const = 0;
    // The sixth flag of the subject ("A", "N" ...), or nothing.
    virtual QString flag(const QString& answer) const = 0;
    // Lines 1 and 3 to 11 of "karesor.txt", line 1 without " - v záznamu ARES".
    virtual QStringList fields(const QString& answer) const = 0;
};

class XmlService : public Service {
public:
    XmlService(const Settings& s, const QString& ico) : settings_(s), url_(requestUrl(s, ico)) {}
    QString ask() const override { return fetchAnswer(url_, settings_); }
    bool notFound(const QString& answer) const override {
        return element(u"D:PZA", answer) == u"0";
    }
    QString flag(const QString& answer) const override {
        return element(u"D:PSU", answer).mid(5, 1);
    }
    QStringList fields(const QString& answer) const override {
        return {element(u"D:SSU", answer),       element(u"D:OF", answer, true),
                element(u"D:DIC", answer, true), element(u"D:N", answer),
                element(u"D:UC", answer),        element(u"D:CD", answer),
                element(u"D:CO", answer),        element(u"D:PSC", answer),
                element(u"D:NCO", answer),       element(u"D:AT", answer)};
    }

private:
    Settings settings_;
    QString url_;
};

class RestService : public Service {
public:
    RestService(const Settings& s, const QString& ico) : settings_(s), url_(requestUrl(s, ico)) {}
    QString ask() const override {
        const HttpReply reply = fetch(url_, settings_, "application/json", true);
        if (reply.status == 200 || reply.status == 404) {
            const QString answer = answerText(reply.body);
            // A 404 counts as an answer only when it is the interface's own "not found";
            // any other (a wrong address, say) is a failed request.
            if (reply.status == 404 && !restNotFound(answer))
                throw LookupError(u"registr odpověděl stavem HTTP 404"_s);
            requireRestObject(answer);
            return answer;
        }
        if (reply.status >= 400)
            throw LookupError(u"registr odpověděl stavem HTTP %1"_s.arg(reply.status));
        return {};
    }
    bool notFound(const QString& answer) const override { return restNotFound(answer); }
    QString flag(const QString& answer) const override { return restVatFlag(answer); }
    QStringList fields(const QString& answer) const override { return restFields(answer); }

private:
    Settings settings_;
    QString url_;
};

// "karesor.txt" of a non-empty second answer, without the elapsed-time line.
QStringList secondResult(const Service& service, const QString& answer) {
    QStringList fields = service.fields(answer);
    QStringList lines{fields.takeFirst() + kInRegister, QString()};
    lines += fields;
    lines += QString();
    lines += common::splitLines(answer);
    lines += QString();
    return lines;
}

void lookup(const QString& ico, const QString& folder) {
    const Clock::time_point programStart = Clock::now();
    const QString karesPath = folder + u"kares.txt"_s;
    const QString karesorPath = folder + u"karesor.txt"_s;
    std::unique_ptr<Service> service;

    // First answer: does the subject exist, and its sixth flag.
    QStringList first;
    bool goOn = true;
    try {
        // A settings file copied from Windows may be spelled "FIRMLOOK.INI".
        const Settings settings = readSettings(common::resolveName(u"firmlook.ini"_s, folder));
        if (settings.api == Api::Rest)
            service = std::make_unique<RestService>(settings, ico);
        else
            service = std::make_unique<XmlService>(settings, ico);
        const QString answer = service->ask();
        if (answer.isEmpty()) {
            first = {kCommunicationError, elapsedSince(programStart)};
        } else if (service->notFound(answer)) {
            first = {kNotFound};
            goOn = false;
        } else {
            first = {service->flag(answer) + kInRegister, elapsedSince(programStart)};
        }
    } catch (const std::exception&) {
        first = {kCommunicationError, elapsedSince(programStart)};
        goOn = false;
    }
    writeResult(karesPath, first);
    if (!goOn)
        return;

    // Second answer: the subject's state, name, tax number, address and the whole answer.
    const Clock::time_point secondStart = Clock::now();
    QStringList lines;
    try {
        const QString answer = service->ask();
        if (!answer.isEmpty())
            lines = secondResult(*service, answer);
    } catch (const std::exception&) {
        lines.clear();
    }
    if (lines.isEmpty())
        lines = {kCommunicationError};
    lines += elapsedSince(secondStart);
    writeResult(karesorPath, lines);
}

} // namespace

QString elapsedLine(std::chrono::milliseconds elapsed) {
    return QString::number(elapsed.count() % 1000);
}

int runLookup(const QString& ico, const QString& folder, QTextStream& errors) {
    try {
        lookup(ico, folder);
        return exitDone;
    } catch (const NotWritten& failure) {
        errors << u"firmlook: "_s << failure.reason << Qt::endl;
        // Whatever an earlier run left would be read as this company's answer.
        for (const char16_t* name : {u"kares.txt", u"karesor.txt"}) {
            QFile old(folder + QString::fromUtf16(name));
            if (old.exists() && !old.remove())
                errors << u"firmlook: starý soubor "_s << old.fileName() << u" nelze odstranit: "_s
                       << old.errorString() << Qt::endl;
        }
        return exitNotWritten;
    }
}

} // namespace firmlook
