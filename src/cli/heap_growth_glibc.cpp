#include "cli/heap_growth.h"

#include <malloc.h>

namespace quorvel {

namespace {

constexpr int kBatchTopPad = 16 << 20;
constexpr int kDefaultTopPad = 128 << 10;  // the C library's own

}  // namespace

HeapGrowth::HeapGrowth() { mallopt(M_TOP_PAD, kBatchTopPad); }

HeapGrowth::~HeapGrowth() { mallopt(M_TOP_PAD, kDefaultTopPad); }

}  // namespace quorvel
