#pragma once
// The error of the export stages: a file that cannot be written, a value that cannot be read.

#include "common/error.h"

namespace prehledy::exports {

class ExportError : public common::Error {
public:
    using common::Error::Error;
};

} // namespace prehledy::exports
