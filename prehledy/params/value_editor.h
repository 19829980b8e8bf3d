#pragma once
// The value editor: a small modal dialog in which one value is changed. The caller sets the
// value type ('T' text, 'N' number, 'D' date, 'V' value from an option list), the option
// source ("table,order column,result column" for 'V') and the value, places the dialog and
// runs exec(); Accepted means value() holds the value taken. Usable on its own (the preview
// opens it for clicked values).

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

namespace params {

class DateField;

class ValueEditor : public QDialog {
    Q_OBJECT
public:
    explicit ValueEditor(QWidget* parent = nullptr);

    void setValueType(QChar type) { type_ = type; }
    QChar valueType() const { return type_; }
    void setOptionSource(const QString& source) { optionSource_ = source; }
    const QString& optionSource() const { return optionSource_; }
    void setValue(const QString& value) { value_ = value; }
    const QString& value() const { return value_; }

    // The connection of the option list ("?").
    void setConnection(db::Connection* connection) { connection_ = connection; }
    // Shows an error message; unset: a message box. Caption "Přehledy".
    void setErrorHandler(std::function<void(const QString& text, const QString& caption)> h) {
        showError_ = std::move(h);
    }
    // Picks a value for "?"; unset: the option list over the connection.
    void setOptionPicker(std::function<std::optional<QString>(const QString& source)> picker) {
        pickOption_ = std::move(picker);
    }

    // Places the dialog at left/top with the width of `place` (its height stays), moved as
    // far as needed to lie whole on the screen that holds that point.
    void placeOnScreen(const QRect& place);

    // Lays the controls out for the value type and shows the value (exec() calls it).
    void prepare();
    int exec() override;

    QLineEdit* textField() const { return text_; }
    DateField* datePicker() const { return date_; }
    QPushButton* takeButton() const { return take_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* optionButton() const { return option_; }

private:
    void take();
    void pickOption();
    void error(const QString& text);

    QChar type_ = u'T';
    QString optionSource_;
    QString value_;
    db::Connection* connection_ = nullptr;
    std::function<void(const QString&, const QString&)> showError_;
    std::function<std::optional<QString>(const QString&)> pickOption_;

    QLineEdit* text_;
    DateField* date_;
    QPushButton* take_;
    QPushButton* cancel_;
    QPushButton* clear_;
    QPushButton* option_;
};

// The check of value type 'N': the text without ";" reads as a number in the regional form
// (common/regional.h: a decimal comma, no grouping), or it is blank.
bool acceptableNumber(const QString& text);

} // namespace params
