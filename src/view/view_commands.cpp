#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include <QtGlobal>

#include "codecs/picture_formats.h"
#include "view/quorvel_view.h"
#include "view/wait_cursor.h"

namespace quorvel {

namespace {

constexpr FileFilter kRamFilters[] = {{"RAMファイル(.ram)", "*.ram"}};
constexpr FileFilter kBmpFilters[] = {{"BMPファイル(.bmp)", "*.bmp"}};
// Every name, those without a dot too.
constexpr FileFilter kAllFilesFilter = {"すべてのﾌｧｲﾙ (*.*)", "*"};

// The filter of every picture that the import reads by content, from the table of formats: its
// text names each format's usual extension, its patterns every extension. Outside Windows a
// desktop's own dialog (GTK's) may match the patterns case by case, so the capital forms are
// listed as well.
struct PictureFilter {
    std::string text = "画像ファイル(";
    std::string patterns;

    PictureFilter() {
        std::string capitals;
        for (const PictureFormatEntry& format : PictureFormats()) {
            if (&format != PictureFormats().data()) text += ';';
            text += '.' + std::string(format.extensions.front());
            for (const std::string_view extension : format.extensions) {
                patterns += (patterns.empty() ? "*." : " *.") + std::string(extension);
                capitals += " *.";
                std::transform(extension.begin(), extension.end(), std::back_inserter(capitals),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            }
        }
        text += ')';
#ifndef Q_OS_WIN
        patterns += capitals;
#endif
    }
};

const FileDialogRequest& LoadBmpRequest() {
    static const PictureFilter picture;
    static const FileFilter filters[] = {
        kBmpFilters[0], {picture.text.c_str(), picture.patterns.c_str()}, kAllFilesFilter};
    static const FileDialogRequest request{
        FileDialogRequest::Kind::open, "BMP読み込み", filters, "bmp", true, false,
        "Settings/LoadBmpFilter"};
    return request;
}

const FileDialogRequest kLoadRamRequest{
    FileDialogRequest::Kind::open, "RAM読み込み", kRamFilters, "ram", true, false};
const FileDialogRequest kSaveBmpRequest{
    FileDialogRequest::Kind::save, "BMP書き出し", kBmpFilters, "bmp", false, true};

constexpr const char* kLoadRamFailed = "RAMファイル読み込みがうまくいかなかったでござるよ(;_;)";
constexpr const char* kLoadBmpFailed = "BMPファイルが読めないっす(;_;)";
constexpr const char* kSaveBmpFailed = "BMPファイル書き出しに失敗したでごんす(;_;)";
constexpr const char* kCopyFailed = "コピーできませぇぇん(;_;)";
constexpr const char* kPasteFailed = "ペーストできないじょ(;_;)";

constexpr const char* kClipboardNotOpened = "クリップボードを開けません。";
constexpr const char* kClipboardRefused = "クリップボードが画像を受け取りませんでした。";
constexpr const char* kNothingToPaste = "クリップボードに貼り付けられる画像がありません。";

QString Text(const char* text) { return QString::fromUtf8(text); }

QString Cause(const Failure& failure) {
    return QString::fromStdString(CauseText(failure, Language::japanese));
}

// The dialog's path as the file system names it, on every platform.
std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

void CQuorvelView::ShowMessage(const char* text, const QString& cause) const {
    if (m_showMessage) m_showMessage(Text(text), cause);
}

void CQuorvelView::RunFileCommand(
    const FileDialogRequest& request,
    const std::function<bool(const std::filesystem::path&, QString& cause)>& operation,
    const char* failureMessage) {
    const QString chosen = m_chooseFile ? m_chooseFile(request) : QString();
    if (chosen.isEmpty()) return;
    QString cause;
    if (!operation(ToPath(chosen), cause)) ShowMessage(failureMessage, cause);
}

void CQuorvelView::OnFileLoadRam() {
    RunFileCommand(
        kLoadRamRequest,
        [this](const auto& path, QString& cause) {
            Failure why;
            const WaitCursor wait;
            if (GetDocument().LoadRamFile(path, &why)) return true;
            cause = Cause(why);
            return false;
        },
        kLoadRamFailed);
}

void CQuorvelView::OnEditLoadBmp() {
    RunFileCommand(
        LoadBmpRequest(),
        [this](const auto& path, QString& cause) {
            Failure why;
            const WaitCursor wait;
            if (GetDocument().LoadBmpFile(path, &why)) return true;
            cause = Cause(why);
            return false;
        },
        kLoadBmpFailed);
}

void CQuorvelView::OnEditSaveBmp() {
    RunFileCommand(
        kSaveBmpRequest,
        [this](const auto& path, QString& cause) {
            Failure why;
            if (GetDocument().SaveBmpFile(path, &why)) return true;
            if (why.kind == Failure::Kind::fileError) cause = Cause(why);
            return false;
        },
        kSaveBmpFailed);
}

void CQuorvelView::OnEditDiffusion() {
    GetDocument().m_bDiffusion = !GetDocument().m_bDiffusion;
    if (m_conversionChanged) m_conversionChanged();
}

void CQuorvelView::OnUpdateEditDiffusion(CCmdUI& ui) const {
    ui.SetCheck(GetDocument().m_bDiffusion ? 1 : 0);
}

void CQuorvelView::OnEditCopy() {
    GlobalMemory block = GetDocument().CreatePackedDib(nullptr, nullptr);
    if (!block)
        return ShowMessage(kCopyFailed, Cause(PictureFailure({}, PictureCause::outOfMemory)));
    bool taken = false;
    {
        const ClipboardOpen open(GetClipboard());
        if (!open) return ShowMessage(kCopyFailed, Text(kClipboardNotOpened));
        // A block the clipboard refused stays ours and is freed on the way out.
        if (GetClipboard().Empty()) taken = GetClipboard().SetData(kCfDib, std::move(block));
    }
    if (!taken) ShowMessage(kCopyFailed, Text(kClipboardRefused));
}

void CQuorvelView::OnEditPaste() {
    bool pasted = false;
    // Why the last form tried was refused; none while no form was there to try.
    std::optional<Failure> why;
    {
        // The block stays the clipboard's, and the clipboard open, for the whole import.
        const ClipboardOpen open(GetClipboard());
        if (!open) return ShowMessage(kPasteFailed, Text(kClipboardNotOpened));
        const WaitCursor wait;
        if (const GlobalMemory* block = GetClipboard().GetData(kCfDib))
            pasted = GetDocument().ImportPackedDib(*block, &why.emplace());
        // A picture file goes through the decoders, also where a bitmap offered beside it was
        // refused (one over the bitmap import's size limit).
        if (!pasted) pasted = PastePictureFile(why);
    }
    if (!pasted) ShowMessage(kPasteFailed, why ? Cause(*why) : Text(kNothingToPaste));
}

bool CQuorvelView::PastePictureFile(std::optional<Failure>& why) {
    const GlobalMemory* file = GetClipboard().GetData(kCfPictureFile);
    if (file == nullptr) return false;
    const GlobalMemoryLock lock = file->Lock();
    if (!lock) {
        why = PictureFailure({}, PictureCause::outOfMemory);
        return false;
    }
    const Result<> imported = GetDocument().ImportPictureFile(lock.Bytes());
    if (!imported) why = imported.failure();
    return imported.ok();
}

void CQuorvelView::OnUpdateEditPaste(CCmdUI& ui) const {
    ui.Enable(GetClipboard().IsFormatAvailable(kCfDib) ||
              GetClipboard().IsFormatAvailable(kCfPictureFile));
}

}  // namespace quorvel
