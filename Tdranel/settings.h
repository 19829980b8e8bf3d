#pragma once
// The settings of the document generator: "dranel.ini" in the program folder (cp1250, only
// read), section "LogON" for the database and the workstation number, section "Fmozno" for the
// folders that receive the copies of the PDFs.

#include "common/paths.h"
#include "db/connection.h"

#include <QString>

namespace tdranel {

using namespace Qt::StringLiterals;

struct Settings {
    // Host "localhost", port 3306, user and database "dranel". The password has no built-in
    // value: the shipped dranel.ini holds it; without the key, "Tdranel.INI" section
    // "Defaults" key "Password" may give one.
    db::ConnectionSettings connection;
    QString pcNumber = u"00"_s; // workstation number, part of the transfer table
    QString deliveryNoteFolder; // copies of delivery notes, ends with '/'
    QString invoiceFolder;      // copies of invoices, ends with '/'
    // Why a folder above is empty: a Windows path whose drive or UNC root has no folder in
    // the section [Drives] (the copy is then not made; the document is still stored).
    QString deliveryNoteFolderProblem, invoiceFolderProblem;
    // Documents stored in doklady (and their copies) as PDF/A-2b, for archiving:
    // "Tdranel.INI" section "Doklady" key "PdfA" = 1.
    bool pdfA = false;
};

// A copy folder of the settings and why it cannot be used.
struct CopyFolder {
    QString path; // ends with '/'; empty when problem is set
    QString problem;
};

// Reads "dranel.ini" (and "Tdranel.INI" for the password and PDF/A) in programFolder. Missing files
// and keys keep the defaults; a port that is not a number from 1 to 65535 keeps 3306.
Settings readSettings(const QString& programFolder);

// A folder value of the settings file as a folder path ending in '/', through the section
// [Drives] of "dranel.ini" and the name resolver (common::DriveMap): "c:" and "C:\" are the
// folder of the key C, "\\server\share\x" that of its UNC root, a relative name ("kopie")
// lies below the program folder, an absolute Linux one stays.
CopyFolder copyFolder(const common::DriveMap& drives, const QString& value,
                      const QString& programFolder);

} // namespace tdranel
