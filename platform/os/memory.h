#pragma once
// The process's memory.

namespace tds::os {

// Hands the memory the allocator holds free back to the system, once a
// large piece of work is over and its results are gone (a window of tens of
// thousands of rows closed): the allocator keeps freed memory for the
// process otherwise.
void releaseFreeMemory();

}  // namespace tds::os
