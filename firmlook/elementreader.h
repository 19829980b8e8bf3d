#pragma once
// Reads single elements out of a register answer by plain text search (the answer is
// not parsed as XML).

#include <QString>

namespace firmlook {

// Text content of the first element called name (such as "D:OF") in answer, with HTML
// character references decoded and carriage returns removed; empty when the element is
// missing, empty or not closed. With attributes false the opening tag must be exactly
// "<name>", so an element that carries attributes is found only with attributes true.
// "D:AT" is looked for only inside the first "D:Adr_puv" element.
// Throws LookupError when the content holds a reference that cannot be decoded.
QString readElement(const QString& name, const QString& answer, bool attributes);

// Decodes "&amp;", "&lt;", "&gt;", "&quot;" and decimal numeric references ("&#268;").
// Any other '&' is a reference that cannot be decoded: throws LookupError.
QString decodeCharacterReferences(const QString& text);

} // namespace firmlook
