#pragma once
// The editor of a memo's text: the text with its [expressions], and the data fields and
// variables to insert at the cursor (double-click).

#include "engine/designer/design_input.h"
#include "engine/template/model.h"

#include <QDialog>

class QPlainTextEdit;

namespace engine::designer {

class DataTree;

class TextEditor : public QDialog {
    Q_OBJECT
public:
    TextEditor(const QString& text, const std::vector<NamedSource>& sources, const Template& report,
               QWidget* parent = nullptr);
    QString text() const;
    QPlainTextEdit* editor() const { return m_edit; }
    DataTree* fields() const { return m_fields; }

private:
    QPlainTextEdit* m_edit;
    DataTree* m_fields;
};

} // namespace engine::designer
