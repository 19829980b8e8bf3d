#pragma once
// The one error of a lookup: the register could not be reached, answered with an error
// status or with a body that is not UTF-8, or an element held a reference that cannot be
// decoded. The run turns it into the communication-error line of the result files.

#include "common/error.h"

namespace firmlook {

class LookupError : public common::Error {
public:
    using common::Error::Error;
};

} // namespace firmlook
