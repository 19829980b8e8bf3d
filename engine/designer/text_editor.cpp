/*
 * Puts a plain text editor beside a tree of data fields, and inserts an expression into the text
 * when the tree asks for it. text() returns the current text after Cancel as well as after OK, so
 * the caller must look at the dialog's result before using it.
 */
#include "engine/designer/text_editor.h"

#include "engine/designer/data_tree.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace engine::designer {

TextEditor::TextEditor(const QString& text, const std::vector<NamedSource>& sources,
                       const Template& report, QWidget* parent)
    : QDialog(parent), m_edit(new QPlainTextEdit(text)), m_fields(new DataTree) {
    setObjectName(u"textEditor"_s);
    setWindowTitle(u"Text"_s);
    resize(720, 420);
    m_fields->setData(sources, report);
    connect(m_fields, &DataTree::insertRequested, m_edit, [this](const QString& expression) {
        // Replaces the selection if there is one; focus then returns to the text so that typing
        // can go on.
        m_edit->insertPlainText(expression);
        m_edit->setFocus();
    });
    // Both widgets were made without a parent: the splitter adopts them, and the layout gives the
    // splitter to the dialog.
    auto* split = new QSplitter;
    split->addWidget(m_edit);
    split->addWidget(m_fields);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addWidget(buttons);
}

QString TextEditor::text() const {
    return m_edit->toPlainText();
}

} // namespace engine::designer
