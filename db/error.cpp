/*
 * Hands text and statement to common::Error and keeps the number.
 */
#include "db/error.h"

namespace db {

Error::Error(unsigned int number, const QString& text, const QString& statement)
    : common::Error(text, common::Place::inStatement(statement)), number_(number) {}

} // namespace db
