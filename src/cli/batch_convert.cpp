#include "cli/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli/failure_text.h"
#include "cli/heap_growth.h"
#include "cli/name_text.h"
#include "codecs/decode_memory.h"
#include "doc/picture_file.h"
#include "framework/atomic_file.h"
#include "framework/document.h"
#include "framework/exceptions.h"
#include "framework/utf8_path.h"

namespace quorvel::cli {

namespace {

// The longest file name the progress line shows whole; longer ones keep their end, cut between
// characters.
constexpr std::size_t kProgressNameChars = 60;

// The file a save to path writes, as the file system resolves it, so that two spellings of one
// file compare equal, also through a link that leads nowhere yet.
std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::filesystem::path saved = path;
    try {
        saved = SavedFile(path);
    } catch (const CFileException&) {
        // The save fails the same way, and writes nothing.
    }
    const std::filesystem::path full = CDocument::FullPath(saved);
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(full, ec);
    return ec ? full : resolved;
}

// Creates the folder with the folders it is in where they are missing; why not, if it is none.
CFileException::Cause MakeOutputFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // A link that leads nowhere is not made into a folder: where it leads may be anywhere.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, ec)) &&
        !std::filesystem::exists(std::filesystem::status(folder, ec)))
        return CFileException::folderNotFound;
    std::filesystem::create_directories(folder, ec);
    if (ec) return CFileException::CauseFromErrno(ec.default_error_condition().value());
    return std::filesystem::is_directory(folder, ec) ? CFileException::none
                                                     : CFileException::notDirectory;
}

struct JobOutput {
    int status = kExitSuccess;
    std::string out;
    std::string err;
};

// What a job's decode holds at most, asked for the box its framing and pixel aspect decode for;
// a readout is fed by the same decode.
std::uint64_t JobMemory(const ConvertRequest& job) {
    return LowerExtension(job.input) == ".ram"
               ? kDecodeBaseBytes
               : EstimateDecodeMemory(job.input, DecodeRequestFor(job.settings.Frame()));
}

JobOutput RunJob(const ConvertRequest& job, MemoryBudget& budget) {
    std::ostringstream out;
    std::ostringstream err;
    int status = kExitBadInput;
    try {
        const MemoryBudget::Share share = budget.Take(JobMemory(job));
        status = RunConvert(job, out, err);
    } catch (const std::bad_alloc&) {
        ReportFailure(err, DetailFailure(Failure::Kind::loadFailed, job.input, "out of memory"));
    } catch (const std::exception& e) {
        ReportFailure(err, DetailFailure(Failure::Kind::loadFailed, job.input,
                                         NameText(std::string_view(e.what()))));
    }
    return {status, out.str(), err.str()};
}

// One line on a terminal, rewritten in place and cleared before anything else is printed.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool shown) : m_err(err), m_shown(shown) {}

    void Show(std::size_t done, std::size_t total, const std::string& current) {
        if (!m_shown) return;
        std::string_view tail = current;
        const bool cut = tail.size() > kProgressNameChars;
        if (cut) {
            tail.remove_prefix(tail.size() - kProgressNameChars + 3);
            while (!tail.empty() && (static_cast<unsigned char>(tail.front()) & 0xC0) == 0x80)
                tail.remove_prefix(1);
        }
        const std::string name = (cut ? "..." : "") + NameText(tail);
        std::string text = "converting " + std::to_string(done) + "/" + std::to_string(total);
        if (!name.empty()) text += ": " + name;
        const std::size_t width = std::max(text.size(), m_width);
        m_err << '\r' << text << std::string(width - text.size(), ' ') << std::flush;
        m_width = text.size();
    }

    void Clear() {
        if (!m_shown || m_width == 0) return;
        m_err << '\r' << std::string(m_width, ' ') << '\r' << std::flush;
        m_width = 0;
    }

private:
    std::ostream& m_err;
    bool m_shown;
    std::size_t m_width = 0;
};

}  // namespace

std::optional<std::string> FindOutputClash(const std::vector<ConvertRequest>& jobs) {
    std::map<std::filesystem::path, std::size_t> outputs;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto [at, added] = outputs.emplace(Resolved(jobs[i].output), i);
        if (!added)
            return NameText(jobs[at->second].input) + " and " + NameText(jobs[i].input) +
                   " would both be written to " + NameText(jobs[i].output);
    }
    return std::nullopt;
}

int RunConvertBatch(const BatchRequest& request, std::ostream& out, std::ostream& err) {
    if (request.outDir) {
        if (const auto cause = MakeOutputFolder(*request.outDir); cause != CFileException::none) {
            ReportFailure(err, FileFailure(*request.outDir, cause));
            return kExitBadInput;
        }
    }

    const std::vector<ConvertRequest>& jobs = request.jobs;
    const std::size_t total = jobs.size();
    std::vector<JobOutput> results(total);
    std::vector<bool> finished(total, false);
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t events = 0;
    std::size_t done = 0;
    std::atomic<std::size_t> next{0};
    MemoryBudget budget(request.memoryBytes);
    FolderSyncs folderSyncs;
    const HeapGrowth heapGrowth;

    const auto worker = [&] {
        const FolderSyncs::Scope putOff(folderSyncs);
        for (std::size_t i; (i = next.fetch_add(1)) < total;) {
            JobOutput result = RunJob(jobs[i], budget);
            {
                const std::lock_guard lock(mutex);
                results[i] = std::move(result);
                finished[i] = true;
                ++done;
                ++events;
            }
            changed.notify_one();
        }
    };

    std::vector<std::thread> threads;
    const std::size_t wanted =
        std::clamp<std::size_t>(request.threads, 1, std::max<std::size_t>(total, 1));
    for (std::size_t t = 0; t < wanted; ++t) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // as many as the system gives; with none, the jobs run here
        }
    }
    if (threads.empty()) worker();

    // The line names the first input whose messages are still to come, and is shown again after
    // each of them, however the jobs' ends fall together.
    ProgressLine progress(err, request.progress);
    int status = kExitSuccess;
    std::size_t printed = 0;
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex);
    if (total > 0) progress.Show(done, total, Utf8Text(jobs.front().input));
    while (printed < total) {
        changed.wait(lock, [&] { return events != seen; });
        seen = events;
        for (; printed < total && finished[printed]; ++printed) {
            progress.Clear();
            out << results[printed].out;
            err << results[printed].err;
            out.flush();
            if (results[printed].status != kExitSuccess) status = kExitBadInput;
            results[printed] = {};
            if (printed + 1 < total) progress.Show(done, total, Utf8Text(jobs[printed + 1].input));
        }
    }
    lock.unlock();
    for (std::thread& t : threads) t.join();
    folderSyncs.Sync();
    progress.Clear();
    return status;
}

}  // namespace quorvel::cli
