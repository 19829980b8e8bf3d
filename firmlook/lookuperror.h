#pragma once
// The one error of a lookup: the register could not be reached, answered with an error
// status or with a body that is not UTF-8, or an element held a reference that cannot be
// decoded. The run turns it into the communication-error line of the result files.

#include <stdexcept>
#include <string>

namespace firmlook {

class LookupError : public std::runtime_error {
public:
    explicit LookupError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace firmlook
