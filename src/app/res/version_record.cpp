#include "app/res/version_record.h"

#include "app/res/string_table.h"
#include "version_info.h"

namespace quorvel {

const VersionRecord& ProgramVersionRecord() {
    // Built on the first call and shared afterwards. File and product version are the same text.
    static const VersionRecord record{
        kFileVersionText,
        kFileVersionText,
        "VABイメージ作成プログラム",
        "Pellwyn",
        "Quorvel ｱﾌﾟﾘｹｰｼｮﾝ",
        "Quorvel",
        LoadResourceString(IDS_ABOUT_COPYRIGHT),
        "quorvel",
        "Quorvel ｱﾌﾟﾘｹｰｼｮﾝ",
    };
    return record;
}

}  // namespace quorvel
