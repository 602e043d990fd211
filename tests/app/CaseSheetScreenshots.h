#pragma once

#include "AppDriver.h"

#include <functional>

namespace vendara::test {

// The case sheet of a demo consultation through `save`, and its two documents in `dir`:
// CaseSheetViewController-paginated.pdf and CaseSheetViewController-upload.pdf.
void caseSheetScreenshots(AppDriver &driver, const std::function<void(const QString &)> &save,
                          const QString &dir);

} // namespace vendara::test
