#pragma once
// The parameter dialog: one row per parameter (label, operator list, entry control, "X" and,
// for text parameters with an option list, "?") over the entries model. The widgets write
// every change into the model at once; the conditions read the model, never the widgets.

#include "prehledy/base/host.h"
#include "prehledy/params/entries.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace db {
class Connection;
} // namespace db

namespace params {

using namespace Qt::StringLiterals;

class DateField;

struct ParameterDialogOptions {
    bool english = false;
    prehledy::Host host = prehledy::Host::Kalvor05; // caption of the host
    bool paramMode = false;                         // placed at cursorPos, "Sestava parametry"
    std::optional<QPoint> cursorPos;
    // The catalogue window (frame position and width) and the top of the clicked button
    // within it (page control top + button top); an empty rectangle places nothing.
    QRect catalogue;
    int buttonTop = 0;
    bool reportIdSet = false;             // the empty-parameter message is not shown
    bool* designRequest = nullptr;        // toggled by Ctrl+Shift on "pokračovat"
    db::Connection* connection = nullptr; // option lists of the "?" buttons
    QString settingsPath;                 // the program's own settings file: last position
    QString styleSheet;                   // the host's skin
    QWidget* parent = nullptr;
    QDate today = QDate::currentDate(); // the date the reset puts into date fields
    // Shows an error message; unset: a message box.
    std::function<void(const QString& text, const QString& caption)> showError;
    // Picks an option for a row's "?"; unset: the option list over connection.
    std::function<std::optional<QString>(const ParameterEntry& entry, QWidget* dialog)> pickOption;
};

// The caption by host, English mode and parameter mode.
QString parameterDialogCaption(const ParameterDialogOptions& options);

// Settings file section and keys of the remembered position.
inline const QString positionSection = u"ParameterDialog"_s;

class ParameterDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the rows (locks applied to the model first).
    ParameterDialog(ParameterEntries& entries, const ParameterDialogOptions& options);

    // Shows the dialog modally until "pokračovat" with every mandatory entry filled (true)
    // or "storno" (false).
    bool runValidationLoop();

    // The position computed for the dialog (catalogue, cursor, remembered position).
    QPoint placement() const;

    struct Row {
        QLabel* label = nullptr;
        QComboBox* operators = nullptr;
        QLineEdit* text = nullptr;
        QComboBox* values = nullptr;
        DateField* date = nullptr;
        QToolButton* reset = nullptr;
        QToolButton* option = nullptr;
    };
    const QList<Row>& rows() const { return rows_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The rows scroll in it when the dialog would be taller than the screen's work area.
    QScrollArea* rowArea() const { return area_; }

    // The sizes of the rows, from the dialog's font: the designed sizes (6 pixels a character
    // for the labels, rows 23 pixels apart, controls 19 high) are the least they get.
    struct Metrics {
        int rowStep = 23; // from one row to the next
        int control = 19; // height of the controls (and side of the small buttons)
        int operatorLeft = 130;
        int operatorWidth = 80;
        int entryWidth = 134;
        int width = 424; // of the dialog
        int rowTop(int i) const { return 17 + rowStep * (i + 1); }
    };
    const Metrics& metrics() const { return m_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void computeMetrics();
    void buildRow(int i);
    void showRow(int i); // model -> widgets
    void updateHint(int i);
    void pickOption(int i);
    void storePosition() const;

    ParameterEntries& entries_;
    ParameterDialogOptions options_;
    QList<Row> rows_;
    Metrics m_;
    QWidget* content_ = nullptr; // holds the rows
    QScrollArea* area_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Builds, places and runs the dialog: what the desktop interaction calls. False on "storno".
bool showParameterDialog(ParameterEntries& entries, const ParameterDialogOptions& options);

} // namespace params
