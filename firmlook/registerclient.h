#pragma once
// One request to the register over plain HTTP (libcurl).

#include "firmlook/settings.h"

#include <QString>

namespace firmlook {

// Sends GET url and returns the answer: the body of a 200 response read as UTF-8, put
// through cp1250 and with its line breaks made CR LF; an empty text for any other
// status below 400 (or an empty body). Throws LookupError when the server cannot be
// reached, a time-out passes, the status is 400 or above, or the body is not UTF-8.
QString fetchAnswer(const QString& url, const Settings& settings);

// Every CR LF, LF or CR of text as CR LF.
QString withCrLf(const QString& text);

} // namespace firmlook
