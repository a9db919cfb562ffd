#pragma once

namespace orvane {

// Keeps freed memory in the process for the next allocation instead of handing it back to the system at once.
// With the C library's defaults each block over 128 KiB is mapped and unmapped on its own, and a free that
// leaves more than that unused at the top of the heap gives the pages back, so the next allocation faults them
// in again: laying out one PDF did that many times over (page buffers, compression state, font tables).
// Blocks up to 32 MiB come from the heap, and up to 64 MiB of free heap is kept. Called once, at start.
void keepFreedMemory();

} // namespace orvane
