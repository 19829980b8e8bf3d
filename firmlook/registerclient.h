#pragma once
// One request to the register over HTTP (libcurl), with a bounded answer.

#include "firmlook/settings.h"

#include <QByteArray>
#include <QString>

namespace firmlook {

// What the server answered: its status and its body, as sent.
struct HttpReply {
    long status = 0;
    QByteArray body;
};

// Sends GET url (with the header "Accept: accept" when accept is not empty) and returns the
// status and body. https is allowed only when allowHttps is true; redirects are not
// followed. Throws LookupError when the server cannot be reached, a time-out passes, or
// the body grows beyond settings.maxAnswerBytes (reading stops there).
HttpReply fetch(const QString& url, const Settings& settings, const QByteArray& accept = {},
                bool allowHttps = false);

// A body read as UTF-8, put through cp1250 and with its line breaks made CR LF. Throws
// LookupError when it is not UTF-8.
QString answerText(const QByteArray& body);

// The basic-data service's answer: the body of a 200 response as answerText makes it; an
// empty text for any other status below 400 (or an empty body). Throws LookupError as
// fetch() does, and for a status of 400 or above or a body that is not UTF-8.
QString fetchAnswer(const QString& url, const Settings& settings);

// Every CR LF, LF or CR of text as CR LF.
QString withCrLf(const QString& text);

} // namespace firmlook
