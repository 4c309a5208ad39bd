#pragma once
// How the process's heap gives freed memory back to the system.
//
// The program's large buffers (the pre-render's surroundings, the track's
// rasters and pixel lists, a selection's records) come and go at every
// redraw or zoom, often on worker threads. The C library's allocator
// raises its threshold for mapping a block on its own after the first
// large block is freed, so later blocks of up to 32 MB are cut from its
// heaps and stay resident after they are freed: the process's peak grows
// by tens of MB that no buffer uses. A fixed threshold keeps every block
// from it on in a mapping of its own, which is given back when it is freed.
namespace corvane {

// Blocks of at least this many bytes are mapped and unmapped on their own.
inline constexpr int kOwnMappingBytes = 1 << 20;

// Sets the fixed threshold (where the C library allows it); once per
// process, before the large buffers come, is enough, and more calls do no harm.
void returnLargeBlocksToSystem();

}  // namespace corvane
