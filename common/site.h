#pragma once
// The site folder: the writable folder that plays the program folder's part (settings read
// and written, report folders, outputs, logs), the read-only data of the installation and
// the system-wide default settings.
//
// The site folder is, in this order: the folder given with --site=DIR, the folder named by
// PREHLEDY_SITE, the executable's folder when it holds one of the suite's settings files
// (the portable layout: the programs beside prehledy.INI), else the user's own folder
// ~/.local/share/prehledy (created when needed).

#include <QString>
#include <QStringList>

namespace common {

// What the site folder is chosen from; empty texts are absent.
struct SiteChoice {
    QString option;           // --site=DIR
    QString environment;      // PREHLEDY_SITE
    QString executableFolder; // the executable's folder when it holds a settings file
    QString userFolder;       // the user's default site folder
};

// The chosen folder as an absolute, clean path with a trailing '/'.
QString chooseSiteFolder(const SiteChoice& choice);

// True when folder holds one of the suite's settings files (prehledy.INI or prehledy.ini,
// dranel.ini, firmlook.ini): the executable's folder of a portable layout.
bool holdsSettingsFile(const QString& folder);

// The site folder of this process with a trailing '/'.
QString siteFolder();
// True when the site folder is the executable's own (the portable layout, chosen by no
// option and no environment variable).
bool siteIsExecutableFolder();
// A log that the portable layout keeps in the working folder ("monitor.log"): there in the
// portable layout, in the site folder otherwise.
QString logPath(const QString& name);
// The folder of --site=DIR (an empty text forgets it); done before the first siteFolder().
void setSiteFolder(const QString& folder);

// The read-only data of the installation with a trailing '/': the executable's folder in
// the portable layout, the shared data folder of an installed system (/usr/share/prehledy).
QString dataFolder();

// A delivered read-only file ("prazdny_vystup.fr3", "sql\struktura.sql", "fr3\dl1.fr3"): the
// site's own copy when it has one, else the installation's. When neither exists, the site's
// path (so that messages name where a site's own file would go). site: the site folder with
// a trailing '/', the program folder when empty.
QString dataFile(const QString& relativeName, const QString& site = QString());

// The folder of the system-wide default settings with a trailing '/' (/etc/prehledy/), empty
// in the portable layout. A settings file of the site folder is read over the file of the
// same name there: a key of the site wins, the others come from the defaults; what the
// programs write goes into the site's file only.
QString systemSettingsFolder();
// Tests point it elsewhere; an empty text goes back to the built-in folder.
void setSystemSettingsFolder(const QString& folder);

// The defaults file read under a settings file at path: the file of the same name in the
// system settings folder when path lies directly in the site folder and that file exists;
// else empty.
QString defaultsFor(const QString& path);

// The settings files of the suite, as delivered.
QStringList settingsFileNames();

// Lays a site folder out in folder: the folder itself, the settings files copied from the
// system-wide defaults (or, in the portable layout, from the program folder), readable by the
// owner only as they hold passwords, and the copy folder "kopie" of the document generator.
// Files already there stay. Returns 0 and writes what to edit next into *report, or 1 with
// the cause in *report.
int initSite(const QString& folder, QString* report);

} // namespace common
