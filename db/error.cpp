#include "db/error.h"

namespace db {

Error::Error(unsigned int number, const QString& text, const QString& statement)
    : std::runtime_error(text.toStdString()), number_(number), text_(text), statement_(statement) {}

} // namespace db
