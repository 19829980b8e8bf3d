#pragma once
// The one error of the document generator: a document that cannot be made or stored (missing
// or unreadable template, failed preparation or export, a storing that could not get its
// lock). Database failures arrive as db::Error; both are common::Error, which the program's
// entry and the window catch.

#include "common/error.h"

namespace tdranel {

class Error : public common::Error {
public:
    using common::Error::Error;
};

} // namespace tdranel
