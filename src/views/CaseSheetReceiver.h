#pragma once

#include "model/CaseSheetRecords.h"

namespace vendara {

// The screen that shows a finished consultation: the prescription step hands it the
// case sheet when it moves on.
class CaseSheetReceiver {
public:
    virtual ~CaseSheetReceiver() = default;
    virtual void setCaseSheetData(const CaseSheetModalRef &caseSheetData) = 0;
};

} // namespace vendara
