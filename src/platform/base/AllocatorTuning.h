#pragma once

namespace vendara {

// Keeps memory the process frees for its next use instead of handing it back to the system
// at once. A program that reads and frees a few megabytes at a time would otherwise give
// them back and pay page faults again on every read, which costs more than the read itself.
// Call first thing in main().
void keepFreedMemoryForReuse();

} // namespace vendara
