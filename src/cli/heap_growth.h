#pragma once

namespace quorvel {

// While one lives, the C library's heaps grow in larger steps and keep what they took. It gives
// each job's thread a heap of its own, grown and trimmed a little at a time, as suits one
// conversion; every growth and trim takes the process's lock on its memory map for writing,
// which the page faults of all the other jobs wait for. Where the C library offers no such
// setting, nothing changes.
class HeapGrowth {
public:
    HeapGrowth();
    ~HeapGrowth();
    HeapGrowth(const HeapGrowth&) = delete;
    HeapGrowth& operator=(const HeapGrowth&) = delete;
};

}  // namespace quorvel
