/*
 * Maps numeric ids to the program's UTF-8 texts and splits command texts into prompt and tooltip.
 * Both lookups end in the same constant map, and LoadCommandPrompt gets its text through
 * LoadResourceString. Command ids and StringId values share one number space, so a new id must
 * differ from those of both headers: the map keeps just one entry for a repeated key, without an
 * error. Results point into string literals, so they stay valid and nobody frees them.
 */
#include "app/res/string_table.h"

#include <map>

#include "framework/command_ids.h"

namespace quorvel {

namespace {

// Command prompts hold the status-bar prompt, a line feed and the tooltip.
const std::map<unsigned, const char*> kStringTable = {
    {IDR_MAINFRAME, "Quorvel\n\nD88\nD88ファイル (*.d88)\n.d88\nD88.Document\nD88 Document"},
    {IDS_APP_TITLE, "Quorvel"},
    {IDS_IDLE_MESSAGE, "ﾚﾃﾞｨ"},
    {ID_FILE_NEW, "新規にファイルを作成\n新規ファイル"},
    {ID_FILE_OPEN, "既存のファイルを開く\n開く"},
    {ID_FILE_SAVE, "作業中のファイルを上書きして保存\n保存"},
    {ID_FILE_SAVE_AS, "作業中のファイルを新しい名前で保存\n名前をつけて保存"},
    {ID_FILE_LOAD_RAM, "RAMファイルを読み込み\nRAM読み込み"},
    {ID_FILE_MRU_FILE1, "指定のファイルを開く"},
    {ID_FILE_MRU_FILE2, "指定のファイルを開く"},
    {ID_FILE_MRU_FILE3, "指定のファイルを開く"},
    {ID_FILE_MRU_FILE4, "指定のファイルを開く"},
    {ID_APP_EXIT, "Quorvelを終了\n終了"},
    {ID_EDIT_COPY, "選択範囲をコピーしてクリップボードに保存\nコピー"},
    {ID_EDIT_PASTE, "クリップボードの内容を貼り付け\n貼り付け"},
    {ID_EDIT_LOAD_BMP, "BMPファイルを読み込み\nBMP読み込み"},
    {ID_EDIT_SAVE_BMP, "BMPファイルへ書き出し\nBMP書き出し"},
    {ID_EDIT_DIFFUSION, "誤差拡散する／しない\n誤差拡散"},
    {ID_EDIT_CONVERSION_SETTINGS, "画像の縮小、ディザ、配置の方法を設定\n変換設定"},
    {ID_EDIT_UNDO, "直前の画像の変更を取り消し\n元に戻す"},
    {ID_VIEW_TOOLBAR, "ツールバーの表示/非表示\nツールバーの表示切り替え"},
    {ID_VIEW_STATUS_BAR, "ステータスバーの表示/非表示\nステータスバーの表示切り替え"},
    {ID_VIEW_ZOOM_IN, "拡大する\n拡大"},
    {ID_VIEW_ZOOM_OUT, "縮小する\n縮小"},
    {ID_APP_ABOUT, "プログラムの情報、バージョンそして著作権を表示\nバージョン情報"},
    {ID_NEXT_PANE, "次のウィンドウに切り替える\n次のペイン"},
    {ID_PREV_PANE, "前のウィンドウに切り替える\n前のペイン"},
    {ID_INDICATOR_KANA, "ｶﾅ"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {IDS_OPEN_FILE_TITLE, "開く"},
    {IDS_SAVE_FILE_TITLE, "名前を付けて保存"},
    {IDS_ALL_FILES_FILTER, "すべてのﾌｧｲﾙ (*.*)"},
    {IDS_UNTITLED, "無題"},
    {IDS_FAILED_TO_OPEN_DOC, "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"},
    {IDS_FAILED_TO_SAVE_DOC, "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。"},
    {IDS_ASK_TO_SAVE, "%1 への変更を保存しますか?"},
    {IDS_FAILED_TO_CREATE_DOC, "空のﾄﾞｷｭﾒﾝﾄの作成に失敗しました。"},
    {IDS_HIDE_FLOATING_BAR, "非表示(&H)"},
    {IDS_UNREG_DONE,
     "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘは削除されています。また、INI ﾌｧｲﾙがある場合は、INI ﾌｧｲﾙも削除されました。"},
    {IDS_FILE_FORMAT_ERROR, "予期しないﾌｧｲﾙ形式です。"},
    {IDS_FILE_GENERIC_ERROR + 0, "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
    {IDS_FILE_GENERIC_ERROR + 1, "%1 が見つかりませんでした。"},
    {IDS_FILE_GENERIC_ERROR + 2, "%1 には無効なﾊﾟｽが含まれています。"},
    {IDS_FILE_GENERIC_ERROR + 3, "開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。"},
    {IDS_FILE_GENERIC_ERROR + 4, "%1 へのｱｸｾｽは拒否されました。"},
    {IDS_FILE_GENERIC_ERROR + 5, "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。"},
    {IDS_FILE_GENERIC_ERROR + 6, "現在のﾃﾞｨﾚｸﾄﾘ %1 は削除できませんでした。"},
    {IDS_FILE_GENERIC_ERROR + 7, "%1 を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。"},
    {IDS_FILE_GENERIC_ERROR + 8, "%1 のｼｰｸに失敗しました。"},
    {IDS_FILE_GENERIC_ERROR + 9, "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"},
    {IDS_FILE_GENERIC_ERROR + 10, "%1 へのｱｸｾｽ中に共有違反が発生しました。"},
    {IDS_FILE_GENERIC_ERROR + 11, "%1 へのｱｸｾｽ中にﾛｯｸ違反が発生しました。"},
    {IDS_FILE_GENERIC_ERROR + 12, "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
    {IDS_FILE_GENERIC_ERROR + 13, "%1 の末尾以降にｱｸｾｽしようとしました。"},
    {IDS_ABOUT_CAPTION, "バージョン情報(Quorvel)"},
    {IDS_ABOUT_VERSION, "Quorvel Ver. "},
    {IDS_ABOUT_COPYRIGHT, "Copyright (C) 2026 Pellwyn"},
    {IDS_SOURCE_RELOAD_FAILED, "元の画像がもう読めないっす(;_;)"},
    {IDS_SETTINGS_NOT_USED, "設定はこのファイルから読まず、このファイルに保存もしません。"},
    {IDS_MORE_REQUESTS_FAILED, "ほかに %1 件のファイルも開けませんでした。"},
};

}  // namespace

// Placeholders such as %1 come back unfilled, and the caller puts the value in. File errors are
// found by adding the cause to the base id: cause 3, too many open files, is 61857 + 3 = 61860.
const char* LoadResourceString(unsigned id) {
    // Uses find because the map is const and an unknown id is an ordinary result, reported as
    // null.
    auto it = kStringTable.find(id);
    return it == kStringTable.end() ? nullptr : it->second;
}

// For ID_FILE_NEW the part before the line feed becomes the prompt and the part after it the
// tooltip. Searching by byte cannot cut a Japanese character, since UTF-8 never uses the line
// feed's byte inside a longer sequence.
CommandPrompt LoadCommandPrompt(unsigned id) {
    const char* text = LoadResourceString(id);
    // A string_view must not be built from a null pointer, so an unknown id leaves here with both
    // parts empty.
    if (text == nullptr) return {};
    const std::string_view whole(text);
    const auto feed = whole.find('\n');
    // Texts without a line feed, such as those of the recent-file commands, are all prompt and
    // have an empty tooltip.
    if (feed == std::string_view::npos) return {whole, {}};
    // Later line feeds stay in the tooltip. If the feed were the last character, feed + 1 would
    // equal the length, which substr accepts and answers with an empty view.
    return {whole.substr(0, feed), whole.substr(feed + 1)};
}

}  // namespace quorvel
