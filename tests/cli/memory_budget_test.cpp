#include "cli/memory_budget.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::cli {
namespace {

// A share that does not fit beside the ones held waits for them; one larger than the whole
// budget runs alone.
TEST(MemoryBudget, AShareWaitsForRoomAndALargeOneRunsAlone) {
    MemoryBudget budget(100);
    std::mutex mutex;
    std::vector<std::string> events;
    const auto note = [&](const char* event) {
        const std::lock_guard lock(mutex);
        events.emplace_back(event);
    };
    std::thread waiting;
    {
        const MemoryBudget::Share first = budget.Take(60);
        const MemoryBudget::Share beside = budget.Take(40);
        EXPECT_EQ(budget.Held(), 100u);
        waiting = std::thread([&] {
            const MemoryBudget::Share later = budget.Take(30);
            note("taken");
        });
        note("given back");
    }
    waiting.join();
    EXPECT_EQ(events, (std::vector<std::string>{"given back", "taken"}));
    EXPECT_EQ(budget.Held(), 0u);
    {
        const MemoryBudget::Share huge = budget.Take(1000);
        EXPECT_EQ(budget.Held(), 1000u);
    }
    EXPECT_EQ(budget.Held(), 0u);
}

}  // namespace
}  // namespace quorvel::cli
