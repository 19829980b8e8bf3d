#pragma once
// Makes one document: runs its script and query on the connection, renders its template with
// the report engine and, for delivery notes and invoices, writes the PDF, stores it in doklady
// and copies it into the folder of the settings; the lists go to the preview.
//
// The PDF of a run is written under a name of its own in a temporary folder, so that a file
// left by an earlier or a concurrent start is never stored as this document's PDF; nothing is
// stored when the template is missing, cannot be read or does not prepare, or when the export
// fails, and the earlier row of doklady then stays.

#include "Tdranel/documents.h"
#include "Tdranel/queries.h"
#include "Tdranel/settings.h"

#include "db/connection.h"
#include "engine/designer/design_input.h"

#include <QString>
#include <QStringList>

namespace engine {
class Report;
}

namespace tdranel {

// What a person sees of a document: the preview and the template designer.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the prepared pages; returns when the preview is closed.
    virtual void preview(engine::Report& report, const QString& caption) = 0;
    // Opens a template in the designer over the document's data; returns when the designer
    // is closed.
    virtual void design(const engine::designer::DesignInput& input) = 0;
};

// What became of a document.
struct Outcome {
    bool stored = false; // its PDF is in doklady
    QString copy;        // the copy's path; empty when none was made
    QString copyProblem; // why a stored PDF was not copied; empty otherwise
    // What the template uses and the engine does not render, and script errors.
    QStringList warnings;
};

// The most pages one document may have (a template that never ends stops there).
inline constexpr int maxPages = 200000;

class Generator {
public:
    // presenter: not owned, outlives the generator. programFolder ends with '/'.
    // editMode: the templates open in the designer instead of being exported or previewed.
    Generator(const Settings& settings, const QString& programFolder, Presenter& presenter,
              bool editMode = false);
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Connects and runs "SET names cp1250;"; a connection that the server dropped (idle
    // time-out, restart, KILL) is opened again the same way. Throws db::Error.
    void connect();
    db::Connection& connection() { return connection_; }
    const Settings& settings() const { return settings_; }

    // Throws db::Error or tdranel::Error; a stored document's PDF is then not stored.
    Outcome produce(DocumentKind kind, const DocumentInput& input);

private:
    void loadTemplate(engine::Report& report, const Document& document) const;
    // The template of the site folder that edit mode changes; the installed one is copied
    // there first when the site has none.
    QString siteTemplate(const Document& d) const;
    // The PDF written, stored and copied; throws before anything is stored.
    Outcome storeAndCopy(engine::Report& report, const Document& document,
                         const DocumentInput& input);

    Settings settings_;
    QString programFolder_;
    Presenter& presenter_;
    bool editMode_;
    db::Connection connection_;
};

// The name of a stored document's copy: the prefix, the number made safe as a file name (it
// stays inside the copy folder), ".pdf".
QString copyName(const Document& document, const QString& number);

} // namespace tdranel
