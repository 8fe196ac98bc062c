/*
 * Leaves the C library's heap settings as they are.
 */
#include "cli/heap_growth.h"

namespace quorvel {

HeapGrowth::HeapGrowth() = default;

HeapGrowth::~HeapGrowth() = default;

}  // namespace quorvel
