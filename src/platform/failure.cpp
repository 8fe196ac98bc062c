#include "platform/failure.h"

#include "platform/pixel_limit.h"

namespace quorvel {

namespace {

const char* JapaneseText(DibError error) {
    switch (error) {
        case DibError::none: return "エラーはありません。";
        case DibError::notBmp: return "BMPファイルではありません。";
        case DibError::unsupportedHeader: return "対応していないビットマップヘッダーです。";
        case DibError::unsupportedBitCount: return "対応していないピクセルあたりのビット数です。";
        case DibError::unsupportedCompression: return "対応していない圧縮形式です。";
        case DibError::embeddedImage: return "JPEGかPNGを埋め込んだビットマップです。";
        case DibError::truncatedHeader: return "ビットマップヘッダーが途中で切れています。";
        case DibError::badColorTable: return "カラーテーブルが壊れています。";
        case DibError::badMasks: return "色のマスクが正しくありません。";
        case DibError::badDimensions: return "画像の幅か高さが正しくありません。";
        case DibError::truncatedPixels: return "画素データが途中で切れています。";
        case DibError::badRle: return "ランレングスデータが壊れています。";
        case DibError::tooLarge: return "画像が大きすぎます。";
        case DibError::outOfMemory: return "メモリが足りません。";
        case DibError::fileError: return "ファイルを読めません。";
        case DibError::badPixelOffset: return "画素データの位置がヘッダーの中を指しています。";
        case DibError::corruptData: return "画像データが壊れています。";
        case DibError::unsupportedPicture: return "対応していない形式の画像です。";
        case DibError::overDecodeLimit:
            return "全体を展開しなければならない画像(インターレースかプログレッシブ)で、"
                   "大きすぎます。";
        case DibError::badColorProfile: return "カラープロファイルを読めません。";
        case DibError::tooManyPixels:
            return "画素が多すぎます(読み込める画素数の上限を超えています)。";
        case DibError::tooManyScans: return "プログレッシブJPEGのスキャンが多すぎます。";
        case DibError::truncatedSignature: return "画像ファイルが途中で切れています。";
        case DibError::unsupportedJpegProcess:
            return "対応していないJPEGの方式(ロスレスか階層型)です。";
        case DibError::shortRamFile: return "RAMファイルではありません。";
    }
    return "不明なエラーです。";
}

const char* JapaneseText(FileCause cause) {
    using C = FileCauses;
    switch (cause) {
        case C::none: return "エラーはありません。";
        case C::genericException: return "不明なファイルエラーです。";
        case C::fileNotFound: return "ファイルが見つかりません。";
        case C::badPath: return "パスが正しくありません。";
        case C::tooManyOpenFiles: return "開いているファイルが多すぎます。";
        case C::accessDenied: return "書き込みが許されていません。";
        case C::invalidFile: return "ファイルハンドルが無効です。";
        case C::removeCurrentDir: return "現在のフォルダーは削除できません。";
        case C::directoryFull: return "フォルダーがいっぱいです。";
        case C::badSeek: return "シークに失敗しました。";
        case C::hardIO: return "読み書きの途中でハードウェアのエラーが起きました。";
        case C::sharingViolation: return "ほかのプログラムが使っています。";
        case C::lockViolation: return "ロックされています。";
        case C::diskFull: return "ディスクがいっぱいです。";
        case C::endOfFile: return "ファイルの終わりを越えて読もうとしました。";
        case C::permissionDenied: return "アクセスが許されていません。";
        case C::isDirectory: return "フォルダーです。";
        case C::notDirectory: return "フォルダーではないものをフォルダーとして指しています。";
        case C::folderNotFound: return "フォルダーが見つかりません。";
        case C::symlinkLoop: return "シンボリックリンクが循環しています。";
        case C::nameTooLong: return "ファイル名が長すぎます。";
        case C::fileTooLarge: return "ファイルが大きすぎます。";
        case C::notRegularFile: return "通常のファイルではありません(FIFOやデバイスなど)。";
        case C::emptyName: return "ファイル名が空です。";
        case C::alreadyExists: return "同じ名前のファイルがあるので、置き換えませんでした。";
    }
    return "不明なファイルエラーです。";
}

}  // namespace

Failure FileFailure(const std::filesystem::path& file, FileCause cause) {
    return {Failure::Kind::fileError, cause, file, FileCauses::Reason(cause)};
}

Failure PictureFailure(const std::filesystem::path& file, DibError why, FileCause cause) {
    if (why == DibError::fileError && cause != FileCauses::none) {
        Failure failure = FileFailure(file, cause);
        failure.picture = why;
        return failure;
    }
    std::string detail = why == DibError::tooManyPixels ? PixelLimitText() : std::string();
    return {Failure::Kind::formatError, FileCauses::none, file, std::move(detail), why};
}

Failure ShortRamFileFailure(const std::filesystem::path& file, std::uint64_t held,
                            std::uint64_t needed) {
    Failure failure{Failure::Kind::formatError, FileCauses::none, file, {}, DibError::shortRamFile};
    failure.bytesHeld = held;
    failure.bytesNeeded = needed;
    return failure;
}

Failure DetailFailure(Failure::Kind kind, const std::filesystem::path& file, std::string detail) {
    return {kind, FileCauses::none, file, std::move(detail)};
}

std::string CauseText(const Failure& failure, Language language) {
    const bool english = language == Language::english;
    if (failure.fileCause != FileCauses::none)
        return english ? FileCauses::Reason(failure.fileCause) : JapaneseText(failure.fileCause);
    if (english && !failure.detail.empty()) return failure.detail;
    if (failure.picture == DibError::none) return {};
    if (failure.picture == DibError::shortRamFile) {
        const std::string held = std::to_string(failure.bytesHeld);
        const std::string needed = std::to_string(failure.bytesNeeded);
        return english ? "not a RAM file: holds " + held + " bytes, needs " + needed
                       : "RAMファイルには " + needed + " バイトが要りますが、" + held +
                             " バイトしかありません。";
    }
    return english ? DibErrorText(failure.picture) : JapaneseText(failure.picture);
}

}  // namespace quorvel
