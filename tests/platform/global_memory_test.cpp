/*
 * Checks who owns a global memory block as it is allocated, locked, moved, lent and given to a
 * clipboard. GlobalMemory frees what it owns, while GlobalHandle is the way to take out the raw
 * handle, give up ownership or wrap a handle that belongs to another. The clipboard tests share a
 * fixture with one block and follow the required order: open, empty, then set data. A refusal at
 * any of these steps must leave the block with the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/global_handle.h"
#include "platform/global_memory.h"
#include "platform/global_storage.h"
#include "support/memory_clipboard.h"

namespace quorvel {
namespace {

TEST(GlobalMemory, AllocGivesAZeroFilledBlockThatLocksAndCounts) {
    GlobalMemory block = GlobalMemory::Alloc(100);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.Size(), 100u);
    {
        GlobalMemoryLock lock = block.Lock();
        ASSERT_TRUE(lock);
        ASSERT_EQ(lock.Bytes().size(), 100u);
        EXPECT_TRUE(std::all_of(lock.Bytes().begin(), lock.Bytes().end(),
                                [](std::uint8_t b) { return b == 0; }));
        // Written through one lock and read through the other below, which shows that both reach
        // the same memory.
        lock.Bytes()[99] = 7;
        GlobalMemoryLock second = block.Lock();
        EXPECT_EQ(block.LockCount(), 2);
        EXPECT_EQ(second.Bytes()[99], 7);
        // Moving a lock carries its count along: it stays at 2 here, and the emptied lock must not
        // unlock again, or the count after the scope would not be 0.
        GlobalMemoryLock moved = std::move(second);
        EXPECT_EQ(block.LockCount(), 2);
    }
    EXPECT_EQ(block.LockCount(), 0);
}

TEST(GlobalMemory, EmptyHandlesAndFailedAllocations) {
    // Nothing, one byte past the limit, and the largest size, which would wrap round if anything
    // were added to it.
    for (std::size_t size :
         {std::size_t{0}, kMaxGlobalMemoryBytes + 1, std::numeric_limits<std::size_t>::max()}) {
        GlobalMemory block = GlobalMemory::Alloc(size);
        EXPECT_FALSE(block);
        EXPECT_EQ(block.Size(), 0u);
        GlobalMemoryLock lock = block.Lock();
        EXPECT_FALSE(lock);
        EXPECT_EQ(lock.Bytes().data(), nullptr);
    }
}

TEST(GlobalMemory, MoveHandsTheBlockOverAndFreeEmpties) {
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    GlobalMemory a = GlobalMemory::FromBytes(bytes);
    ASSERT_TRUE(a);
    GlobalMemory b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.Size(), 0u);
    ASSERT_EQ(b.Size(), 3u);
    // The temporary lock lasts until the end of this statement, long enough for the read.
    EXPECT_EQ(b.Lock().Bytes()[2], 3);
    b.Free();
    EXPECT_FALSE(b);
}

// The clipboard hand-over: a handle given away outlives its block, and a block over another's
// handle reads it but never frees it.
TEST(GlobalMemory, HandedOverAndBorrowedHandlesStayTheirOwners) {
    GlobalMemory given = GlobalMemory::FromBytes(std::vector<std::uint8_t>{1, 2, 3});
    // Fetched before Disown, because afterwards the block no longer knows its handle.
    void* handle = GlobalHandle::Get(given);
    ASSERT_NE(handle, nullptr);
    GlobalHandle::Disown(given);
    EXPECT_FALSE(given);
    EXPECT_EQ(GlobalHandle::Get(given), nullptr);
    // The second pass fails if the first borrower freed the block when it went out of scope.
    for (int pass = 0; pass < 2; ++pass) {
        const GlobalMemory borrowed = GlobalHandle::Borrow(handle);
        ASSERT_TRUE(borrowed);
        EXPECT_EQ(borrowed.Size(), 3u);
        // Declared after the block, so it is destroyed, and unlocks, first.
        const GlobalMemoryLock lock = borrowed.Lock();
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock.Bytes()[2], 3);
    }
    EXPECT_FALSE(GlobalHandle::Borrow(nullptr));
    // No GlobalMemory owns the handle any more, so the test has to free it.
    global_storage::Release(handle);
}

class MemoryClipboardTest : public ::testing::Test {
protected:
    MemoryClipboard m_clipboard;
    GlobalMemory m_block = GlobalMemory::Alloc(52);
};

TEST_F(MemoryClipboardTest, AcceptedBlockBelongsToTheClipboard) {
    {
        ClipboardOpen open(m_clipboard);
        ASSERT_TRUE(open);
        ASSERT_TRUE(m_clipboard.Empty());
        // std::move only offers the block; SetData takes it when it accepts, which the empty
        // m_block below confirms.
        ASSERT_TRUE(m_clipboard.SetData(kCfDib, std::move(m_block)));
        EXPECT_FALSE(m_block);
    }
    EXPECT_FALSE(m_clipboard.IsOpen());
    EXPECT_TRUE(m_clipboard.IsFormatAvailable(kCfDib));
    EXPECT_EQ(m_clipboard.GetData(kCfDib), nullptr);  // not open
    ClipboardOpen open(m_clipboard);
    // Points at the block that the clipboard still owns, so the test must not free it.
    const GlobalMemory* held = m_clipboard.GetData(kCfDib);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Size(), 52u);
    EXPECT_TRUE(held->Lock());
}

TEST_F(MemoryClipboardTest, RefusedBlockStaysTheCallers) {
    EXPECT_FALSE(m_clipboard.SetData(kCfDib, std::move(m_block)));  // not open
    EXPECT_TRUE(m_block);
    ClipboardOpen open(m_clipboard);
    EXPECT_FALSE(m_clipboard.SetData(kCfDib, std::move(m_block)));  // not emptied by us
    EXPECT_TRUE(m_block);
    ASSERT_TRUE(m_clipboard.Empty());
    // Open and emptied by now, so this switch is the sole reason left for a refusal.
    m_clipboard.m_bRefuseData = true;
    EXPECT_FALSE(m_clipboard.SetData(kCfDib, std::move(m_block)));
    ASSERT_TRUE(m_block);
    EXPECT_EQ(m_block.Size(), 52u);
    EXPECT_FALSE(m_clipboard.IsFormatAvailable(kCfDib));
}

TEST_F(MemoryClipboardTest, OpenIsExclusiveAndEmptyDropsOfferedData) {
    // Puts data in without opening, as if another program had left it there.
    m_clipboard.Offer(kCfDib, std::move(m_block));
    EXPECT_TRUE(m_clipboard.IsFormatAvailable(kCfDib));
    ClipboardOpen open(m_clipboard);
    ASSERT_TRUE(open);
    ClipboardOpen again(m_clipboard);
    EXPECT_FALSE(again);
    // The failed second open has not closed the first.
    EXPECT_NE(m_clipboard.GetData(kCfDib), nullptr);
    EXPECT_TRUE(m_clipboard.Empty());
    EXPECT_FALSE(m_clipboard.IsFormatAvailable(kCfDib));
    EXPECT_EQ(m_clipboard.GetData(kCfDib), nullptr);
}

}  // namespace
}  // namespace quorvel
