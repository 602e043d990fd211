#pragma once

#include <QString>

namespace vendara {

// The one place console messages go: stderr, and a log file when one is set.
// Safe to call from any thread; each call writes exactly one line.
class Console {
public:
    static void line(const QString &text);

    // Tests capture what a screen would have printed.
    using Sink = void (*)(const QString &);
    static void setSink(Sink sink);

    // Every line is also appended to this file; empty: none.
    static void setLogFile(const QString &path);
};

} // namespace vendara
