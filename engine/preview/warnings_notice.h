#pragma once
// The notice in the preview's status bar that the report had warnings (objects it does not
// print, script and expression errors): their count, and on a click the list of them. Hidden
// when there are none.

#include <QPushButton>
#include <QStringList>

class QDialog;

namespace engine::preview {

class WarningsNotice : public QPushButton {
    Q_OBJECT
public:
    explicit WarningsNotice(QWidget* parent = nullptr);

    void setWarnings(const QStringList& warnings);
    const QStringList& warnings() const { return m_warnings; }

    // The window with the list (opened by a click; tests call it); not modal, one at a time.
    QDialog* showDetails();

private:
    QStringList m_warnings;
    QDialog* m_details = nullptr;
};

} // namespace engine::preview
