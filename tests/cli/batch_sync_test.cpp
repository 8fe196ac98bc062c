// A batch's saves flush each output before its rename and sync the output folder once, after
// the last of them, rather than once for each output.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "cli/batch_convert.h"
#include "support/bmp_writer.h"
#include "support/sync_log.h"
#include "support/temp_dir.h"

namespace quorvel::cli {
namespace {

using testing::SyncEvent;

TEST(BatchSync, EachOutputIsFlushedBeforeItsRenameAndTheFolderSyncedOnceAtTheEnd) {
    const testing::TempDir dir;
    const std::filesystem::path outDir = dir / "out";
    BatchRequest request;
    // Six pictures, 30 to 65 pixels wide in steps of 7, are shared among three threads, so saves
    // can overlap.
    for (int i = 0; i < 6; ++i) {
        const std::filesystem::path input = dir / ("p" + std::to_string(i) + ".bmp");
        testing::WriteBytes(input, testing::Bmp24(30 + 7 * i, 20, testing::Gradient));
        request.jobs.push_back(
            {.input = input, .output = outDir / ("p" + std::to_string(i) + ".d88")});
    }
    request.outDir = outDir;
    request.threads = 3;
    // Drops whatever was logged up to here, so the events taken after the run are the batch's own.
    testing::TakeSyncEvents();
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunConvertBatch(request, out, err), kExitSuccess) << err.str();

    const std::vector<SyncEvent> events = testing::TakeSyncEvents();
    std::size_t lastRename = 0;
    // Keeps the latest rename position over all the jobs.
    for (const ConvertRequest& job : request.jobs)
        lastRename = std::max(lastRename, testing::RenameAfterItsSync(events, job.output));
    // The list must hold exactly one entry: a sync for each output would give six.
    EXPECT_EQ(testing::FolderSyncsIn(events),
              std::vector{std::filesystem::weakly_canonical(outDir)});
    ASSERT_FALSE(events.empty());
    // The folder sync closes the log, so no rename can come after it.
    EXPECT_EQ(events.back().kind, SyncEvent::Kind::folderSync);
    // A position past the log for even one job raises the maximum and fails here.
    EXPECT_LT(lastRename, events.size());
}

}  // namespace
}  // namespace quorvel::cli
