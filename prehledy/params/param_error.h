#pragma once
// The error of the parameter stages: a bad count in a generated list, a position in the initial
// values that is not a whole number, a missing support file, a number parameter that does not
// read as a number. Database errors pass through as db::Error.

#include "common/error.h"

namespace params {

class ParameterError : public common::Error {
public:
    using common::Error::Error;
    // The Czech text and its English wording (/aj).
    ParameterError(const QString& czech, const QString& english) : common::Error(czech) {
        setEnglish(english);
    }
};

} // namespace params
