#pragma once

#include <QtGlobal>

namespace vendara {

// Receives the estimate popover's figures.
class DayViewControllerAsDelegate {
public:
    virtual ~DayViewControllerAsDelegate() = default;
    virtual void openEstimation(qint64 amount, qint64 discount) = 0;
};

} // namespace vendara
