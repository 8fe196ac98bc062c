// A kernel or file system without the no-replace rename refuses the flag; the save then gives the
// file its name as a second link. This program stands in for such a system by putting its own
// renameat2 in front of the C library's.
#include <gtest/gtest.h>

#include <cerrno>

#include "no_replace_commit.h"

namespace {

int g_refused = 0;

}  // namespace

extern "C" int renameat2(int, const char*, int, const char*, unsigned int) noexcept {
    ++g_refused;
    errno = EINVAL;
    return -1;
}

namespace quorvel {
namespace {

TEST(AtomicFileLinkFallback, ANoReplaceCommitTakesOnlyAFreeName) {
    testing::ExpectNoReplaceCommitsTakeOnlyFreeNames();
    EXPECT_GT(g_refused, 0);
}

}  // namespace
}  // namespace quorvel
