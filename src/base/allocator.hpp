#pragma once
// How the process's allocator is set up, once, at start.

namespace quorvane::base {

// Large answers (a 12 MB match history, the records read from it) are
// allocated and freed on worker threads. With glibc's defaults a thread's
// heap grows and shrinks a few pages at a time, each step a system call and
// fresh page faults, which made reading such an answer take about twice as
// long as the transfer itself needs. Heaps are instead grown with 32 MiB of
// room to spare (address space that costs no memory until it is written, and
// that keeps what a large answer used ready for the next one), and blocks up
// to 32 MiB come from them rather than from mappings of their own.
//
// Call before any thread starts (the program's main does; the benchmarks that
// measure the program's reads do too, to measure what the program runs).
void tune_allocator();

} // namespace quorvane::base
