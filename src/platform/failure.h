#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/file_cause.h"
#include "platform/picture_cause.h"

namespace quorvel {

// Why a load or a save failed: the step that failed, the file system's cause when the file could
// not be opened, read or written, the picture's cause when its content was refused, the file, and
// a short English detail for what neither cause tells.
struct Failure {
    enum class Kind {
        formatError,  // the reader refused the file's layout
        fileError,    // opening, reading, writing or closing the file failed
        loadFailed,   // any other failure while loading
        saveFailed,   // any other failure while saving
    };
    Kind kind = Kind::loadFailed;
    FileCause fileCause = FileCauses::none;
    std::filesystem::path path;
    std::string detail;
    PictureCause picture = PictureCause::none;
    // Of a file too short for its form (shortRamFile): the bytes it holds and those it needs.
    std::uint64_t bytesHeld = 0;
    std::uint64_t bytesNeeded = 0;
};

// What a load or a save gives: its value (none for Result<>), or the failure.
template <class T = std::monostate>
class [[nodiscard]] Result {
public:
    Result() requires std::is_default_constructible_v<T>
    = default;
    Result(T value) : m_outcome(std::in_place_index<0>, std::move(value)) {}
    // A value that becomes a T, such as a pointer to a derived class.
    template <class U>
    requires(std::is_convertible_v<U&&, T> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, Failure>) Result(U&& value)
        : m_outcome(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Failure failure) : m_outcome(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    T& value() { return std::get<0>(m_outcome); }
    const T& value() const { return std::get<0>(m_outcome); }
    // Only when !ok().
    const Failure& failure() const { return std::get<1>(m_outcome); }

private:
    std::variant<T, Failure> m_outcome;
};

// The failures that a cause tells whole: a file the file system refused, with the cause's text as
// the detail; a picture refused, where a fileError with the file system's cause is a fileError
// of that cause (a picture over the pixel limit keeps the limit's numbers, taken now, as its
// detail); a failure told by its detail alone.
Failure FileFailure(const std::filesystem::path& file, FileCause cause);
Failure PictureFailure(const std::filesystem::path& file, PictureCause why,
                       FileCause cause = FileCauses::none);
Failure ShortRamFileFailure(const std::filesystem::path& file, std::uint64_t held,
                            std::uint64_t needed);
Failure DetailFailure(Failure::Kind kind, const std::filesystem::path& file, std::string detail);

enum class Language { english, japanese };

// The one description of a failure's cause, for the command-line tool's English lines and the
// desktop program's Japanese messages (UTF-8): the file system's cause when there is one, else
// (in English only) the detail when there is one, else the picture's; empty when nothing is known.
std::string CauseText(const Failure& failure, Language language);

}  // namespace quorvel
