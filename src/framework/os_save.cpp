#include "framework/os_save.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "framework/os_save_system.h"
#include "framework/utf8_path.h"

namespace quorvel::os {

using detail::NativeString;

namespace {

// Random characters at the end of a temporary name, and the tries before giving up.
constexpr std::size_t kRandomCharacters = 6;
constexpr int kCreateAttempts = 100;

// The temporary files of the saves in progress, kept where a signal handler may read them: a
// list that only grows, its entries reused once released, so that the handler never meets freed
// memory. An entry's name is written only inside a creation (see Creation), and the handler reads
// the names only once no creation is under way and none may start, so no name is read while it
// changes.
enum EntryState : int { kFree, kFilling, kHeld };
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

struct HeldTemporary {
    std::atomic<int> state{kFilling};
    NativeString path;
    HeldTemporary* next = nullptr;  // set before the entry is in the list, never changed
};

namespace {

std::atomic<HeldTemporary*> g_entries{nullptr};
// Creations under way, and whether an ending signal has come; a creation that begins after the
// signal creates nothing.
std::atomic<int> g_creating{0};
std::atomic<bool> g_ending{false};

// A free entry taken for name, or a new one added to the list.
HeldTemporary* TakeEntry(const std::filesystem::path& name) {
    NativeString path = detail::HeldName(name);
    for (HeldTemporary* entry = g_entries.load(); entry != nullptr; entry = entry->next) {
        int expected = kFree;
        if (!entry->state.compare_exchange_strong(expected, kFilling)) continue;
        entry->path = std::move(path);
        return entry;
    }
    auto* entry = new HeldTemporary;
    entry->path = std::move(path);
    entry->next = g_entries.load();
    while (!g_entries.compare_exchange_weak(entry->next, entry)) {
    }
    return entry;
}

// The name stem cut to at most bytes, never inside a UTF-8 sequence.
std::string CutName(const std::string& name, std::size_t bytes) {
    if (name.size() <= bytes) return name;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

std::filesystem::path TemporaryName(const std::filesystem::path& file, std::size_t nameLimit,
                                    std::mt19937_64& random) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix = ".";
    for (std::size_t i = 0; i < kRandomCharacters; ++i) suffix += kAlphabet[pick(random)];
    // A leading dot keeps the file out of plain listings.
    const std::size_t room = nameLimit > suffix.size() + 1 ? nameLimit - suffix.size() - 1 : 0;
    const std::string name = "." + CutName(Utf8Text(file.filename()), room) + suffix;
    return file.has_parent_path() ? file.parent_path() / Utf8Path(name) : Utf8Path(name);
}

// Counts a creation under way for the signal handler; the ending signals are kept off this thread
// meanwhile, so that the handler never waits here for a creation it interrupted.
class Creation {
public:
    Creation() {
        detail::HoldEndingSignals();
        g_creating.fetch_add(1);
    }
    ~Creation() {
        g_creating.fetch_sub(1);
        detail::LetEndingSignalsIn();
    }
    Creation(const Creation&) = delete;
    Creation& operator=(const Creation&) = delete;

    bool Ending() const { return g_ending.load(); }
};

}  // namespace

void detail::RemoveHeldForEnding() {
    if (g_ending.exchange(true)) {
        for (;;) Pause();
    }
    // A creation in another thread finishes, its file held, before the names are read.
    while (g_creating.load() != 0) Pause();
    for (HeldTemporary* entry = g_entries.load(); entry != nullptr; entry = entry->next) {
        if (entry->state.load() == kHeld) RemoveHeldName(entry->path);
    }
}

std::FILE* CreateTemporaryBeside(const std::filesystem::path& file, bool ownerOnly,
                                 std::filesystem::path& created, HeldTemporary*& held) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::size_t nameLimit = detail::NameLimit(folder);
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::filesystem::path candidate = TemporaryName(file, nameLimit, random);
        const Creation creation;
        if (creation.Ending()) {
            errno = EINTR;
            return nullptr;
        }
        HeldTemporary* entry = TakeEntry(candidate);
        std::FILE* opened = detail::CreateExclusive(candidate, ownerOnly);
        if (opened != nullptr) {
            entry->state.store(kHeld);
            held = entry;
            created = candidate;
            return opened;
        }
        entry->state.store(kFree);
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

void ReleaseTemporary(HeldTemporary* held) {
    if (held != nullptr) held->state.store(kFree);
}

int ReplaceFile(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    return detail::ReplaceInOneStep(temporary, file);
}

int PlaceNewFile(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    return detail::MoveToFreeName(temporary, file);
}

void SyncFolder(const std::filesystem::path& folder) { detail::SyncFolder(folder); }

}  // namespace quorvel::os
