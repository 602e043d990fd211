#pragma once

#include "support/TestSupport.h"

#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"

namespace vendara::test {

// The print dialog that a Print button opened, once it is on screen and has listed the
// printers; null when that takes longer than `timeoutMs` (the search asks a real IPP printer).
inline PrintOptionsViewController *waitForPrintDialog(PrintController &printer,
                                                      int timeoutMs = 15000) {
    PrintOptionsViewController *dialog = nullptr;
    const bool ready = waitUntil(
        [&] {
            dialog = printer.printerOptions();
            return dialog && dialog->isAppeared() && !dialog->isSearching();
        },
        timeoutMs);
    return ready ? dialog : nullptr;
}

} // namespace vendara::test
