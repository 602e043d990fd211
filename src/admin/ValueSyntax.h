#pragma once

#include "model/Value.h"

#include <QString>

#include <optional>

namespace vendara {

// The value syntax of vendara-admin's `set` and `add`:
//   41 integer, 41.0 or 4.1e1 double, true / false, null,
//   @2026-12-13T09:30:00Z or @now timestamp, "quoted text" or any other bare text as a string,
//   [...] and {...} as JSON arrays and maps (numbers in them keep their kind).
namespace ValueSyntax {

std::optional<Value> parse(const QString &text, QString *error);

// "field=value" into its two halves; nullopt and `error` when there is no field name.
std::optional<std::pair<QString, Value>> parseAssignment(const QString &text, QString *error);

} // namespace ValueSyntax

} // namespace vendara
