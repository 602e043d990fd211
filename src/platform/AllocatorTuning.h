#pragma once

namespace vendara {

// Keeps memory the process frees for its next use instead of handing it back to the system
// at once. Reading a day of appointments takes and frees a few megabytes each time; giving
// them back made every read pay page faults again, which cost more than the read itself.
// Call first thing in main().
void keepFreedMemoryForReuse();

} // namespace vendara
