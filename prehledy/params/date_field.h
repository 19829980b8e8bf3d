#pragma once
// A date entry that may hold no date: a one-line field for "dd.MM.yyyy" with a calendar that
// drops down from its button. The text is what the person sees and what the callers read.

#include <QDate>
#include <QLineEdit>

namespace params {

class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date of the text; a null date when the text is empty or no date.
    QDate date() const;
    void setDate(const QDate& date);

private:
    void showCalendar();
};

} // namespace params
