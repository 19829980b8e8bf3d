#pragma once
// The error of the export stages: a file that cannot be written, a value that cannot be read.
// It carries both wordings: text() is the Czech one, wording(true) the English one (/aj).

#include "prehledy/ui/texts.h"

#include "common/error.h"

namespace prehledy::exports {

class ExportError : public common::Error {
public:
    explicit ExportError(Wording wording, common::Place place = {})
        : common::Error(wording.czech, std::move(place)) {
        setEnglish(std::move(wording.english));
    }
};

} // namespace prehledy::exports
