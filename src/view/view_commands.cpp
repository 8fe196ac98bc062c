#include <filesystem>
#include <utility>

#include <QtGlobal>

#include "view/quorvel_view.h"

namespace quorvel {

namespace {

// The names of the pictures that the import reads by content. Outside Windows a desktop's own
// dialog (GTK's) may match the patterns case by case, so the capital forms are listed as well.
#ifdef Q_OS_WIN
constexpr const char* kPicturePatterns = "*.bmp *.dib *.png *.jpg *.jpeg *.jpe *.gif *.webp";
#else
constexpr const char* kPicturePatterns =
    "*.bmp *.dib *.png *.jpg *.jpeg *.jpe *.gif *.webp "
    "*.BMP *.DIB *.PNG *.JPG *.JPEG *.JPE *.GIF *.WEBP";
#endif

constexpr FileFilter kRamFilters[] = {{"RAMファイル(.ram)", "*.ram"}};
constexpr FileFilter kBmpFilters[] = {{"BMPファイル(.bmp)", "*.bmp"}};
constexpr FileFilter kPictureFilters[] = {
    kBmpFilters[0], {"画像ファイル(.bmp;.png;.jpg;.gif;.webp)", kPicturePatterns}};

const FileDialogRequest kLoadRamRequest{
    FileDialogRequest::Kind::open, "RAM読み込み", kRamFilters, "ram", true, false};
const FileDialogRequest kLoadBmpRequest{
    FileDialogRequest::Kind::open, "BMP読み込み", kPictureFilters, "bmp", true, false};
const FileDialogRequest kSaveBmpRequest{
    FileDialogRequest::Kind::save, "BMP書き出し", kBmpFilters, "bmp", false, true};

constexpr const char* kLoadRamFailed = "RAMファイル読み込みがうまくいかなかったでござるよ(;_;)";
constexpr const char* kLoadBmpFailed = "BMPファイルが読めないっす(;_;)";
constexpr const char* kSaveBmpFailed = "BMPファイル書き出しに失敗したでごんす(;_;)";
constexpr const char* kCopyFailed = "コピーできませぇぇん(;_;)";
constexpr const char* kPasteFailed = "ペーストできないじょ(;_;)";

// The dialog's path as the file system names it, on every platform.
std::filesystem::path ToPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

void CQuorvelView::ShowMessage(const char* text) const {
    if (m_showMessage) m_showMessage(QString::fromUtf8(text));
}

void CQuorvelView::RunFileCommand(
    const FileDialogRequest& request,
    const std::function<bool(const std::filesystem::path&)>& operation,
    const char* failureMessage) {
    const QString chosen = m_chooseFile ? m_chooseFile(request) : QString();
    if (chosen.isEmpty()) return;
    if (!operation(ToPath(chosen))) ShowMessage(failureMessage);
}

void CQuorvelView::OnFileLoadRam() {
    RunFileCommand(
        kLoadRamRequest, [this](const auto& path) { return GetDocument().LoadRamFile(path); },
        kLoadRamFailed);
}

void CQuorvelView::OnEditLoadBmp() {
    RunFileCommand(
        kLoadBmpRequest, [this](const auto& path) { return GetDocument().LoadBmpFile(path); },
        kLoadBmpFailed);
}

void CQuorvelView::OnEditSaveBmp() {
    RunFileCommand(
        kSaveBmpRequest, [this](const auto& path) { return GetDocument().SaveBmpFile(path); },
        kSaveBmpFailed);
}

// Changes only the switch: the picture stays as it is until the next import.
void CQuorvelView::OnEditDiffusion() { GetDocument().m_bDiffusion = !GetDocument().m_bDiffusion; }

void CQuorvelView::OnUpdateEditDiffusion(CCmdUI& ui) const {
    ui.SetCheck(GetDocument().m_bDiffusion ? 1 : 0);
}

void CQuorvelView::OnEditCopy() {
    CGlobalMemory block = GetDocument().CreatePackedDib(nullptr, nullptr);
    if (!block) return ShowMessage(kCopyFailed);
    bool taken = false;
    {
        const CClipboardOpen open(Clipboard());
        if (!open) return ShowMessage(kCopyFailed);
        // A block the clipboard refused stays ours and is freed on the way out.
        if (Clipboard().Empty()) taken = Clipboard().SetData(kCfDib, std::move(block));
    }
    if (!taken) ShowMessage(kCopyFailed);
}

void CQuorvelView::OnEditPaste() {
    bool pasted = false;
    {
        // The block stays the clipboard's, and the clipboard open, for the whole import.
        const CClipboardOpen open(Clipboard());
        if (!open) return ShowMessage(kPasteFailed);
        if (const CGlobalMemory* block = Clipboard().GetData(kCfDib))
            pasted = GetDocument().ImportPackedDib(*block);
        // A picture file goes through the decoders, also where a bitmap offered beside it was
        // refused (one over the bitmap import's size limit).
        if (!pasted) pasted = PastePictureFile();
    }
    if (!pasted) ShowMessage(kPasteFailed);
}

bool CQuorvelView::PastePictureFile() {
    const CGlobalMemory* file = Clipboard().GetData(kCfPictureFile);
    if (file == nullptr) return false;
    const CGlobalLock lock = file->Lock();
    return lock && GetDocument().ImportPictureFile(lock.Bytes());
}

void CQuorvelView::OnUpdateEditPaste(CCmdUI& ui) const {
    ui.Enable(Clipboard().IsFormatAvailable(kCfDib) ||
              Clipboard().IsFormatAvailable(kCfPictureFile));
}

}  // namespace quorvel
