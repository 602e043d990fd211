#pragma once

#include "model/Value.h"

#include <ostream>

namespace vendara {

// Readable values in test failures.
inline void PrintTo(const Value &value, std::ostream *os) {
    *os << value.debugText().toStdString() << " (" << typeName(value.type()).toStdString() << ")";
}

} // namespace vendara
