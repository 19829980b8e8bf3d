#pragma once
// Reads the REST interface's answer about one company (JSON) into what the result files
// hold, the same lines as the basic-data service's elements give.

#include <QString>
#include <QStringList>

namespace firmlook {

// Whether the answer is the interface's error "NENALEZENO" (no such subject).
bool restNotFound(const QString& answer);

// The one-letter flag of the subject in the VAT register (the sixth flag of the basic
// service): "A" active, "Z" ended, "H" historical, "N" not registered or unknown.
QString restVatFlag(const QString& answer);

// Lines 1 and 3 to 11 of "karesor.txt" (line 2 is empty): the state in the public
// registers followed by nothing (the caller adds " - v záznamu ARES"), the business name,
// the DIČ, the municipality, the street line ("street number" or the number alone), the
// house number, the orientation number with its letter, the postal code, the part of the
// municipality and the address as text. A missing value is an empty line.
QStringList restFields(const QString& answer);

// Throws LookupError when answer is not a JSON object.
void requireRestObject(const QString& answer);

} // namespace firmlook
