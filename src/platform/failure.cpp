/*
 * Builds the Failure values that describe a refused file or picture, and turns one into text for
 * the user. The builder functions store the file, the kind and whichever cause, detail or byte
 * counts they are given; CauseText later picks among these in a fixed order. English texts come
 * from the shared cause functions or the stored detail, Japanese ones from the two switches here,
 * so a new cause needs a text in both places.
 */
#include "platform/failure.h"

#include "platform/pixel_limit.h"

namespace quorvel {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points to a cause
// without a text. The last return answers values outside the enumeration.
const char* JapaneseText(PictureCause error) {
    switch (error) {
        case PictureCause::none: return "エラーはありません。";
        case PictureCause::notBmp: return "BMPファイルではありません。";
        case PictureCause::unsupportedHeader: return "対応していないビットマップヘッダーです。";
        case PictureCause::unsupportedBitCount:
            return "対応していないピクセルあたりのビット数です。";
        case PictureCause::unsupportedCompression: return "対応していない圧縮形式です。";
        case PictureCause::embeddedImage: return "JPEGかPNGを埋め込んだビットマップです。";
        case PictureCause::truncatedHeader: return "ビットマップヘッダーが途中で切れています。";
        case PictureCause::badColorTable: return "カラーテーブルが壊れています。";
        case PictureCause::badMasks: return "色のマスクが正しくありません。";
        case PictureCause::badDimensions: return "画像の幅か高さが正しくありません。";
        case PictureCause::truncatedPixels: return "画素データが途中で切れています。";
        case PictureCause::badRle: return "ランレングスデータが壊れています。";
        case PictureCause::tooLarge: return "画像が大きすぎます。";
        case PictureCause::outOfMemory: return "メモリが足りません。";
        case PictureCause::fileError: return "ファイルを読めません。";
        case PictureCause::badPixelOffset: return "画素データの位置がヘッダーの中を指しています。";
        case PictureCause::corruptData: return "画像データが壊れています。";
        case PictureCause::unsupportedPicture: return "対応していない形式の画像です。";
        case PictureCause::overDecodeLimit:
            return "全体を合成しなければならないアニメーションで、大きすぎます。";
        case PictureCause::badColorProfile: return "カラープロファイルを読めません。";
        case PictureCause::tooManyPixels:
            return "画素が多すぎます(読み込める画素数の上限を超えています)。";
        case PictureCause::tooManyScans: return "プログレッシブJPEGのスキャンが多すぎます。";
        case PictureCause::truncatedSignature: return "画像ファイルが途中で切れています。";
        case PictureCause::unsupportedJpegProcess:
            return "対応していないJPEGの方式(ロスレスか階層型)です。";
        case PictureCause::shortRamFile: return "RAMファイルではありません。";
    }
    return "不明なエラーです。";
}

// Covers the finer causes as well as the standard ones, without reducing them through
// StandardCause first.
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

Failure PictureFailure(const std::filesystem::path& file, PictureCause why, FileCause cause) {
    // A fileError that comes without a file system cause goes on to the formatError below and
    // keeps fileError as its picture cause, so CauseText still has a text for it.
    if (why == PictureCause::fileError && cause != FileCauses::none) {
        Failure failure = FileFailure(file, cause);
        failure.picture = why;
        return failure;
    }
    // The limit's text is stored now, so a later change of the limit would not alter what this
    // failure tells.
    std::string detail = why == PictureCause::tooManyPixels ? PixelLimitText() : std::string();
    return {Failure::Kind::formatError, FileCauses::none, file, std::move(detail), why};
}

Failure ShortRamFileFailure(const std::filesystem::path& file, std::uint64_t held,
                            std::uint64_t needed) {
    Failure failure{
        Failure::Kind::formatError, FileCauses::none, file, {}, PictureCause::shortRamFile};
    // The counts are kept as numbers and detail stays empty: CauseText returns an English detail
    // before it looks at shortRamFile, so one set here would hide the sentence built from the
    // counts.
    failure.bytesHeld = held;
    failure.bytesNeeded = needed;
    return failure;
}

Failure DetailFailure(Failure::Kind kind, const std::filesystem::path& file, std::string detail) {
    // With both causes none, CauseText gives the detail in English and an empty string in
    // Japanese.
    return {kind, FileCauses::none, file, std::move(detail)};
}

std::string CauseText(const Failure& failure, Language language) {
    const bool english = language == Language::english;
    // This comes first because PictureFailure can set fileCause together with the picture cause
    // fileError, whose text says less.
    if (failure.fileCause != FileCauses::none)
        return english ? FileCauses::Reason(failure.fileCause) : JapaneseText(failure.fileCause);
    // The detail is English, so Japanese passes it by and goes on to the picture's cause; the
    // numbers of the pixel limit thus appear in English only.
    if (english && !failure.detail.empty()) return failure.detail;
    if (failure.picture == PictureCause::none) return {};
    // Answered before the plain texts because the sentence carries the counts: 100 held and 256
    // needed give "not a RAM file: holds 100 bytes, needs 256".
    if (failure.picture == PictureCause::shortRamFile) {
        const std::string held = std::to_string(failure.bytesHeld);
        const std::string needed = std::to_string(failure.bytesNeeded);
        return english ? "not a RAM file: holds " + held + " bytes, needs " + needed
                       : "RAMファイルには " + needed + " バイトが要りますが、" + held +
                             " バイトしかありません。";
    }
    return english ? PictureCauseText(failure.picture) : JapaneseText(failure.picture);
}

}  // namespace quorvel
