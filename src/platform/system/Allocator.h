#pragma once
/// How the C run-time's allocator serves this program.

namespace platform {

/// Keeps large freed blocks in the process for the next allocation instead of giving
/// them back to the system on every free: every glyph allocates and frees buffers of its
/// own size (its image, its file's bytes), some of 100 KiB and more at large sizes, and
/// each new glyph would otherwise fault its pages in again. It costs at most the largest
/// glyph's memory.
void KeepLargeFreedBlocks();

} // namespace platform
