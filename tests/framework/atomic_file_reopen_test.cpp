// Someone who may write to the target's folder swaps the temporary file for a link to another
// file at the moment the save opens it again by name. This program stands in for them by
// putting its own fopen in front of the C library's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "framework/atomic_file.h"
#include "support/temp_dir.h"

namespace {

std::filesystem::path g_watchedFolder;
std::filesystem::path g_victim;

}  // namespace

extern "C" std::FILE* fopen(const char* path, const char* mode) {
    using Open = std::FILE* (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    const std::filesystem::path opened(path);
    if (!g_watchedFolder.empty() && opened.parent_path() == g_watchedFolder &&
        opened.filename().string().starts_with(".")) {
        unlink(path);
        if (symlink(g_victim.c_str(), path) != 0) std::abort();
    }
    return next(path, mode);
}

namespace quorvel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(AtomicFileReopen, TheTemporaryFileIsWrittenThroughItsOwnDescriptor) {
    TempDir dir;
    const std::vector<std::uint8_t> victim(64, 0x11);
    const std::vector<std::uint8_t> picture(200, 0x22);
    g_victim = dir / "victim.bin";
    WriteBytes(g_victim, victim);
    g_watchedFolder = dir.path();
    WriteFileAtomically(dir / "out.bin", picture);
    g_watchedFolder.clear();
    EXPECT_EQ(ReadBytes(g_victim), victim);
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "out.bin"));
    EXPECT_EQ(ReadBytes(dir / "out.bin"), picture);
}

}  // namespace
}  // namespace quorvel
