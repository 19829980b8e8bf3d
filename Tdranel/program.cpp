/*
 * Runs the generator for the automatic start and for the window, and turns its exceptions into
 * texts for a person. Both ways go through produce, which connects, makes the document and hands
 * back either a problem text or a filled Outcome. runAutomatic makes error lines and an exit code
 * of that, attachWindow a status line and calls of show.
 */
#include "Tdranel/program.h"

#include "Tdranel/error.h"
#include "Tdranel/main_window.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace tdranel {
namespace {

QString describe(const db::Error& e) {
    return e.statement().isEmpty() ? e.text()
                                   : e.text() + u"\nPříkaz: "_s + e.statement().trimmed();
}

QString connectionProblem(const Generator& g, const db::Error& e) {
    const db::ConnectionSettings& s = g.settings().connection;
    return u"Nelze se připojit k databázi "_s + s.database + u" na "_s + s.host + u":"_s +
           QString::number(s.port) + u": "_s + e.text();
}

// A connection lost while a document was made; the next one connects anew.
QString connectionLost(const Generator& g, const db::Error& e) {
    const db::ConnectionSettings& s = g.settings().connection;
    return u"Spojení s databází "_s + s.database + u" na "_s + s.host + u":"_s +
           QString::number(s.port) + u" se přerušilo: "_s + e.text() +
           u"\nDoklad nebyl dokončen; další se připojí znovu."_s;
}

// Adds the full stop itself, so a copyProblem must come without one; copyFolder cuts it off for
// this reason.
QString notCopied(const Outcome& o) {
    return u"PDF je uložen v tabulce doklady, ale kopie nevznikla: "_s + o.copyProblem + u"."_s;
}

// Connects when not connected, and opens a connection that the server dropped again (the
// window may have stood open all day); a failure is described as a connection problem.
std::optional<QString> ensureConnected(Generator& g) {
    try {
        g.connect();
    } catch (const db::Error& e) {
        return connectionProblem(g, e);
    }
    return std::nullopt;
}

// Makes a document; the text of the problem that stopped it, if any.
std::optional<QString> produce(Generator& g, DocumentKind kind, const DocumentInput& input,
                               Outcome& outcome) {
    if (auto problem = ensureConnected(g))
        return problem;
    // db::Error is itself a common::Error, so its handler must stand first; otherwise a lost
    // connection and the failed statement would no longer be told apart from other errors.
    try {
        outcome = g.produce(kind, input);
    } catch (const db::Error& e) {
        return e.connectionFailed() ? connectionLost(g, e) : describe(e);
    } catch (const common::Error& e) {
        return e.text();
    } catch (const std::exception& e) {
        // Anything else (memory, a fault of a library) ends the document, not the process.
        return QString::fromLocal8Bit(e.what());
    }
    return std::nullopt;
}

// The busy cursor while a button's document is made.
class BusyCursor {
public:
    // Qt stacks override cursors, so each one set needs one restore; the destructor gives it on
    // every way out of the scope.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore a second time without having set a cursor.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

// line.document must be set, as it is dereferenced unchecked. The third argument serves as title
// and as preview switch at once: "/DL 5 pdf" also sets the title "pdf", which only the order list
// reads.
int runAutomatic(Generator& generator, const CommandLine& line, QTextStream& err) {
    DocumentInput input;
    input.value = line.value;
    input.title = line.third;
    input.noPreview = line.noPreview();
    Outcome outcome;
    if (const auto problem = produce(generator, *line.document, input, outcome)) {
        err << u"Tdranel: "_s << *problem << Qt::endl;
        return exitFailed;
    }
    for (const QString& warning : outcome.warnings)
        err << u"Tdranel: šablona: "_s << warning << Qt::endl;
    if (!outcome.copyProblem.isEmpty()) {
        err << u"Tdranel: "_s << notCopied(outcome) << Qt::endl;
        return exitNotCopied;
    }
    return exitDone;
}

void attachWindow(MainWindow& window, Generator& generator, const CommandLine& line,
                  ShowProblem show) {
    // Taken from the command line once and applied to every click: after "/ES x pdf" the delivery
    // note's button opens the designer once instead of twice. The handler keeps references to
    // window and generator, so the generator must outlive the window.
    const bool noPreview = line.noPreview();
    window.onProduce = [&window, &generator, noPreview, show](DocumentKind kind,
                                                              DocumentInput input) {
        input.noPreview = noPreview;
        Outcome outcome;
        std::optional<QString> problem;
        {
            // The inner scope ends before a message is shown, so the person answers it with the
            // normal cursor.
            BusyCursor busy;
            problem = produce(generator, kind, input, outcome);
        }
        const Document& d = document(kind);
        // Tested first, because after a problem outcome still holds its defaults and would read as
        // a finished list.
        if (problem) {
            window.setStatus(d.caption + u": chyba"_s);
            show(*problem, false);
        } else if (!outcome.copyProblem.isEmpty()) {
            window.setStatus(d.caption + u" "_s + input.value + u": uloženo, bez kopie"_s);
            show(notCopied(outcome), true);
        } else if (outcome.stored) {
            window.setStatus(d.caption + u" "_s + input.value + u": uloženo, kopie "_s +
                             outcome.copy);
        } else {
            // Neither failed nor stored: a list whose preview was closed, or a document opened in
            // edit mode.
            window.setStatus(d.caption + u": hotovo"_s);
        }
        // Independent of the branches above, so a failed copy with template warnings brings two
        // messages.
        if (!problem && !outcome.warnings.isEmpty())
            show(u"Šablona "_s + d.templateName + u":\n"_s + outcome.warnings.join(u'\n'), true);
    };
    // The zero timer fires once the event loop runs, when main has already shown the window. With
    // the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, &window, [&generator, show] {
        if (const auto problem = ensureConnected(generator))
            show(*problem, false);
    });
}

void showProblemBox(const QString& text, bool warning) {
    if (warning)
        QMessageBox::warning(nullptr, u"Tdranel"_s, text);
    else
        QMessageBox::critical(nullptr, u"Tdranel"_s, text);
}

} // namespace tdranel
