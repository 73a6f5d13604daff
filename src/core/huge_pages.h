#pragma once

// Large buffers that are filled once and read at random (the comparisons'
// name tables) fault in one small page at a time; on virtual machines each
// fault is costly. Transparent huge pages cut the faults 512-fold.

#include <cstddef>

namespace velmaris {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size)
// with transparent huge pages (madvise MADV_HUGEPAGE), before they are
// touched. Only a hint: nothing changes where the kernel does not offer them,
// and a buffer smaller than one huge page is left as it is. Never fails.
// REQUIRES: the range is anonymous memory this process allocated.
void advise_huge_pages(const void* data, std::size_t size);

}  // namespace velmaris
