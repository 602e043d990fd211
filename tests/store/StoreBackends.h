#pragma once

#include "model/DocumentStore.h"

#include <memory>
#include <string>
#include <vector>

namespace vendara::test {

// One empty store of a backend, for one test. open() gives another client of that same
// store (another connection, as another tablet would have).
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    virtual std::unique_ptr<DocumentStore> open() = 0;
    // Overwrites a stored document's bytes with ones no reader understands, behind the
    // store's back, as a failing disk or a foreign program would.
    virtual void damage(const QString &collection, const QString &id) = 0;
    // Runs one SQL statement on the store's own tables behind the store's back, as any client
    // of the database could; the refusal's text, or empty when it ran.
    virtual QString execBehindTheStore(const QString &sql) = 0;
};

// The backends this build can test: "sqlite" always, others when their server is running.
std::vector<std::string> testableBackends();
std::unique_ptr<StoreBackend> makeBackend(const std::string &name);

} // namespace vendara::test
