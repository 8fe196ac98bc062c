#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/memory_budget.h"

namespace quorvel::cli {

struct BatchRequest {
    std::vector<ConvertRequest> jobs;
    std::optional<std::filesystem::path> outDir;    // created before the first job when missing
    unsigned threads = 1;                           // jobs run at the same time
    bool progress = false;                          // keep a progress line on err (a terminal)
    std::uint64_t memoryBytes = kBatchMemoryBytes;  // what the running jobs' pictures may hold
};

// Why the jobs cannot run together: two of them would write the same file, the paths compared as
// the file system resolves them.
std::optional<std::string> FindOutputClash(const std::vector<ConvertRequest>& jobs);

// Runs every job, request.threads at a time, each once its picture's memory, as its header tells
// it, fits in request.memoryBytes beside the others'. Each job's messages are printed in the order
// of the jobs, whenever all before it have finished, so that out and err read the same for any
// number of threads. The folders written to are synced once each, after the last job, rather than
// after each save (see FolderSyncs). kExitBadInput when any job failed.
int RunConvertBatch(const BatchRequest& request, std::ostream& out, std::ostream& err);

}  // namespace quorvel::cli
