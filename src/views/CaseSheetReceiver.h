#pragma once

#include "model/CaseSheetRecords.h"

#include <functional>

namespace vendara {

// The screen that shows a finished consultation: the prescription step hands it the
// case sheet when it moves on.
class CaseSheetReceiver {
public:
    virtual ~CaseSheetReceiver() = default;
    virtual void setCaseSheetData(const CaseSheetModalRef &caseSheetData) = 0;
    // Called once the case sheet is done (handed to the file storage): the consultation that
    // the tablet kept while it was in progress can go.
    virtual void setConsultationFiled(std::function<void()> filed) { Q_UNUSED(filed); }
};

} // namespace vendara
