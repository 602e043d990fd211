#pragma once

namespace vendara {

// How a program opens a store.
enum class StoreOpenMode {
    Use,        // the app and the commands that write: an embedded store is created or
                // migrated when it needs to be (taking the write lock only then)
    Read,       // commands that only read: nothing is created, migrated or locked for writing
    Initialize, // vendara-admin init: create or migrate the schema first, then check the store
};

// How long a command waits for another program's write before it says "store busy".
inline constexpr int DefaultBusyTimeoutMs = 5000;

// How writes to the shared (PostgreSQL) store travel: straight to it, failing when it is out
// of reach (the admin tool), or through the tablet's outbox in the data folder, so that they
// wait for the store and survive a restart (the app).
enum class SharedStoreWrites { Direct, Outbox };

} // namespace vendara
