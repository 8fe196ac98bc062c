#pragma once

namespace quorvel {

// What a command asks of the file dialog. Texts are UTF-8. The filter is one entry: the text that
// the list shows and the pattern of the names it lets through.
struct FileDialogRequest {
    enum class Kind { open, save };

    Kind kind;
    const char* title;
    const char* filterText;
    const char* filterPattern;
    const char* defaultExtension;  // added to a name typed without one
    bool fileMustExist;            // only the name of an existing file comes back
    bool overwritePrompt;          // the dialog asks before it returns an existing file's name
};

}  // namespace quorvel
