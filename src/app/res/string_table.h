#pragma once

#include <string_view>

namespace quorvel {

// The string-table ids that are not command ids.
enum StringId : unsigned {
    IDR_MAINFRAME = 128,
    IDS_APP_TITLE = 57344,
    IDS_IDLE_MESSAGE = 57345,
    IDS_OPEN_FILE_TITLE = 61440,
    IDS_SAVE_FILE_TITLE = 61441,
    IDS_ALL_FILES_FILTER = 61442,
    IDS_UNTITLED = 61443,
    IDS_FAILED_TO_OPEN_DOC = 61697,
    IDS_FAILED_TO_SAVE_DOC = 61698,
    IDS_ASK_TO_SAVE = 61699,
    IDS_FAILED_TO_CREATE_DOC = 61700,
    IDS_HIDE_FLOATING_BAR = 61457,
    IDS_UNREG_DONE = 61707,
    IDS_FILE_FORMAT_ERROR = 61728,
    IDS_FILE_GENERIC_ERROR = 61857,  // the first of the file-error texts, one for each cause
    IDS_ABOUT_CAPTION = 100,
    IDS_ABOUT_VERSION = 1002,
    IDS_ABOUT_COPYRIGHT = 1003,
    IDS_SOURCE_RELOAD_FAILED = 1010,
    IDS_MORE_REQUESTS_FAILED = 1011,
    IDS_SETTINGS_NOT_USED = 1012,
};

// The text stored under id, UTF-8; null when the table has none.
const char* LoadResourceString(unsigned id);

// A command's status-bar prompt and tooltip: its string split at the first line feed.
struct CommandPrompt {
    std::string_view prompt;
    std::string_view tooltip;
};
CommandPrompt LoadCommandPrompt(unsigned id);

}  // namespace quorvel
