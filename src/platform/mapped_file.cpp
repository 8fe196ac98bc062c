/*
 * Opens a regular file, learns its size and maps the whole of it copy-on-write, on Windows through
 * a section object and elsewhere through mmap. The file handle or descriptor is not kept, since a
 * mapping holds its file by itself. An empty file gets no view, so a size of 0 tells the
 * destructor that there is nothing to unmap. ReleasePages narrows its range to whole pages before
 * it gives memory back.
 */
#include "platform/mapped_file.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvel {

// An empty file has nothing to map; its span points here and is never written (size 0).
static std::uint8_t g_emptyFile[1];

namespace {

struct PageRange {
    void* start;
    std::size_t size;
};

std::size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// The whole pages inside range.
PageRange WholePages(std::span<const std::uint8_t> range) {
    // Asked for once; the static keeps the answer for later calls.
    static const std::size_t page = PageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(range.data());
    const std::uintptr_t end = begin + range.size();
    // The start rounds up and the end rounds down, so bytes outside the range that share a page
    // with it are left alone. With 4096-byte pages, addresses 5000 to 13000 give 8192 to 12288,
    // one page; 5000 to 8000 give 8192 to 4096, which the test below turns into no pages.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (last <= first) return {nullptr, 0};
    return {reinterpret_cast<void*>(first), last - first};
}

}  // namespace

#ifdef _WIN32

std::unique_ptr<CMappedFile> CMappedFile::Open(const std::filesystem::path& path,
                                               std::error_code& ec) {
    auto fail = [&ec]() {
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return nullptr;
    };
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        ec = std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
    // CreateFileMappingW refuses a file of zero length, so an empty one never gets that far.
    if (size.QuadPart == 0) {
        CloseHandle(file);
        ec.clear();
        return std::unique_ptr<CMappedFile>(new CMappedFile(g_emptyFile, 0));
    }
    // Copy-on-write needs only read access to the file, which is all that CreateFileW asked for.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
    // The section keeps the file open, and later the view keeps the section, so each handle can go
    // as soon as the next object is made.
    CloseHandle(file);
    if (mapping == nullptr) return fail();
    void* view = MapViewOfFile(mapping, FILE_MAP_COPY, 0, 0, 0);
    CloseHandle(mapping);
    if (view == nullptr) return fail();
    ec.clear();
    return std::unique_ptr<CMappedFile>(
        new CMappedFile(static_cast<std::uint8_t*>(view), static_cast<std::size_t>(size.QuadPart)));
}

CMappedFile::~CMappedFile() {
    if (m_size != 0) UnmapViewOfFile(m_data);
}

void CMappedFile::ReleasePages(std::span<const std::uint8_t> range) const {
    const PageRange pages = WholePages(range);
    // Unlocking pages that are not locked takes them out of the working set.
    if (pages.size != 0) VirtualUnlock(pages.start, pages.size);
}

#else

std::unique_ptr<CMappedFile> CMappedFile::Open(const std::filesystem::path& path,
                                               std::error_code& ec) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        // Taken before close, which may change errno.
        ec = std::error_code(errno, std::generic_category());
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        ec = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                        : std::errc::invalid_seek);
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size == 0) {
        ::close(fd);
        ec.clear();
        return std::unique_ptr<CMappedFile>(new CMappedFile(g_emptyFile, 0));
    }
    // Can be true only where size_t is narrower than 64 bits; there the cast below would cut the
    // size and map just a part.
    if (size > SIZE_MAX) {
        ::close(fd);
        ec = std::make_error_code(std::errc::file_too_large);
        return nullptr;
    }
    // MAP_PRIVATE is what allows PROT_WRITE on a descriptor opened read-only; a shared writable
    // mapping would be refused.
    void* data =
        mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    int error = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        ec = std::error_code(error, std::generic_category());
        return nullptr;
    }
    ec.clear();
    return std::unique_ptr<CMappedFile>(
        new CMappedFile(static_cast<std::uint8_t*>(data), static_cast<std::size_t>(size)));
}

CMappedFile::~CMappedFile() {
    if (m_size != 0) munmap(m_data, m_size);
}

void CMappedFile::ReleasePages(std::span<const std::uint8_t> range) const {
    const PageRange pages = WholePages(range);
    if (pages.size != 0) madvise(pages.start, pages.size, MADV_DONTNEED);
}

#endif

}  // namespace quorvel
