#pragma once

namespace quorvel {

// The ids that menu items, keys and tool-bar buttons send. The program's own run from 32771;
// the others keep the values the framework's standard commands have always had.
enum CommandId : unsigned {
    ID_SEPARATOR = 0,
    ID_FILE_LOAD_RAM = 32771,
    ID_VIEW_ZOOM_IN = 32772,
    ID_EDIT_LOAD_BMP = 32773,
    ID_EDIT_SAVE_BMP = 32774,
    ID_EDIT_DIFFUSION = 32775,
    ID_VIEW_ZOOM_OUT = 32776,
    ID_EDIT_CONVERSION_SETTINGS = 32777,
    ID_VIEW_MONITOR_ASPECT = 32778,
    ID_VIEW_FITTED = 32779,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE2 = 57617,
    ID_FILE_MRU_FILE3 = 57618,
    ID_FILE_MRU_FILE4 = 57619,
    ID_FILE_MRU_LAST = 57631,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
    ID_INDICATOR_KANA = 59142,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

}  // namespace quorvel
