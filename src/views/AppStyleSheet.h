#pragma once

#include <QString>

namespace vendara {

// The application's style sheet (resources/style/vendara.qss, built into vendara_resources),
// which the app, the tests, the screenshot tool and the benches hand to Style::install.
inline constexpr QLatin1StringView AppStyleSheet(":/style/vendara.qss");

} // namespace vendara
