#pragma once

#include "AppDriver.h"

#include <functional>

namespace vendara::test {

// Writes the demo clinic's day into the driver's store (before launch).
bool loadDemoDay(AppDriver &driver);
void appointmentsScreenshots(AppDriver &driver, const std::function<void(const QString &)> &save);

} // namespace vendara::test
