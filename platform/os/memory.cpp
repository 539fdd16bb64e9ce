/*
 * Has glibc trim its heap, with no extra padding kept on top.
 */
#include "platform/os/memory.h"

#include <malloc.h>

namespace tds::os {

void releaseFreeMemory() {
    malloc_trim(0);
}

}  // namespace tds::os
