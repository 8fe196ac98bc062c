#pragma once

#include <span>

namespace quorvel {

// One entry of a file dialog's list of filters. Texts are UTF-8.
struct FileFilter {
    const char* text;      // what the list shows
    const char* patterns;  // the names it lets through, separated by spaces
};

// What a command asks of the file dialog. Texts are UTF-8.
struct FileDialogRequest {
    enum class Kind { open, save };

    Kind kind;
    const char* title;
    std::span<const FileFilter> filters;  // the first is chosen when the dialog opens
    const char* defaultExtension;         // added to a name typed without one
    bool fileMustExist;                   // only the name of an existing file comes back
    bool overwritePrompt;  // the dialog asks before it returns an existing file's name
    // The name under which the program's settings keep the filter last chosen, which the next
    // dialog then chooses; null where the first filter is always chosen.
    const char* filterSetting = nullptr;
};

}  // namespace quorvel
