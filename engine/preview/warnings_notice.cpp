/*
 * Shows how many warnings there are and lists them in a separate dialog. setWarnings() stores the
 * list and derives the button's text and visibility from it; showDetails() copies that list into
 * the dialog as plain text when it builds one. The two share m_details, which is non-null as long
 * as a dialog object exists.
 */
#include "engine/preview/warnings_notice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace engine::preview {

WarningsNotice::WarningsNotice(QWidget* parent) : QPushButton(parent) {
    setObjectName(u"warningsNotice"_s);
    setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(u"Zobrazit upozornění"_s);
    setStyleSheet(u"QPushButton { background: #fff3c4; border: 1px solid #d9b44a; "
                  "padding: 1px 8px; }"_s);
    connect(this, &QPushButton::clicked, this, [this] { showDetails(); });
    setVisible(false);
}

void WarningsNotice::setWarnings(const QStringList& warnings) {
    m_warnings = warnings;
    setText(u"Sestava má upozornění: %1 (podrobnosti)"_s.arg(warnings.size()));
    setVisible(!warnings.isEmpty());
    // The dialog holds text joined from the previous list and has no way to refresh it, so it is
    // closed.
    if (m_details)
        m_details->close();
}

QDialog* WarningsNotice::showDetails() {
    if (!m_details) {
        m_details = new QDialog(window());
        m_details->setObjectName(u"warningsDetails"_s);
        m_details->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog can go by its own close or together with its parent window; both paths end
        // here, so m_details does not dangle. With this as context, the connection ends if the
        // button is destroyed first.
        connect(m_details, &QObject::destroyed, this, [this] { m_details = nullptr; });
        m_details->setWindowTitle(u"Upozornění sestavy"_s);
        auto* layout = new QVBoxLayout(m_details);
        layout->addWidget(new QLabel(u"Při přípravě sestavy se objevilo:"_s, m_details));
        auto* list = new QPlainTextEdit(m_details);
        list->setObjectName(u"warningsList"_s);
        list->setReadOnly(true);
        list->setLineWrapMode(QPlainTextEdit::NoWrap);
        list->setPlainText(m_warnings.join(u'\n'));
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_details);
        // A Close button has the reject role, so the box emits rejected().
        connect(buttons, &QDialogButtonBox::rejected, m_details, &QDialog::close);
        layout->addWidget(buttons);
        m_details->resize(640, 320);
    }
    m_details->show();
    m_details->raise();
    return m_details;
}

} // namespace engine::preview
