#pragma once

#include "model/AccountStore.h"

#include <memory>

namespace vendara {

class Configuration;

// The doctor accounts of the store the configuration names (the same place as the documents).
// nullptr and a one-line `error` when they cannot be opened.
std::unique_ptr<AccountStore> openAccountStore(const Configuration &configuration, QString *error);

} // namespace vendara
