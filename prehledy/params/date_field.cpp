/*
 * Lets a date be typed or picked from a popup calendar, with the text of the line as the one place
 * where it is kept. A pick goes through setDate, which rewrites that text.
 */
#include "prehledy/params/date_field.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace params {

namespace {
const QString format = u"dd.MM.yyyy"_s;
}

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(u"dd.mm.rrrr"_s);
    QAction* open =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(open, &QAction::triggered, this, &DateField::showCalendar);
}

QDate DateField::date() const {
    return QDate::fromString(text().trimmed(), format);
}

void DateField::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(format) : QString());
    // setText does not emit textEdited, so it is sent by hand; listeners then see a set date like
    // a typed one.
    emit textEdited(text());
}

void DateField::showCalendar() {
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    // Each opening creates a new calendar, which is deleted when it closes.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    if (date().isValid())
        calendar->setSelectedDate(date());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& d) {
        setDate(d);
        calendar->close();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

} // namespace params
