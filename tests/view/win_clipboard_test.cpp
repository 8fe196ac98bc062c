/*
 * Drives the view's copy and paste through the real system clipboard and checks both ends of the
 * exchange. OtherProgram offers raw blocks and reads them back with direct system calls, while the
 * view goes through WinClipboard. Before each test or data row a fresh document and view are made,
 * and the view's messages are collected in lists that the tests compare. Paste results are judged
 * against a second document that imports the same bytes directly, and copy results against an
 * exported BMP file. The clipboard's contents outlive a test, so a test that needs a known state
 * first calls Offer.
 */
#include "platform/windows_api.h"

#include <QTest>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/picture_export.h"
#include "framework/command_ids.h"
#include "platform/global_handle.h"
#include "platform/win_clipboard.h"
#include "support/bmp_writer.h"
#include "support/picture_encoders.h"
#include "support/temp_dir.h"
#include "view/quorvel_view.h"

using namespace quorvel;
using quorvel::testing::ReadBytes;
using quorvel::testing::TempDir;

namespace {

const QString kPasteFailed = QStringLiteral("ペーストできないじょ(;_;)");

// The Windows clipboard of the wine session as another program sees it: its own window, its own
// blocks, the system's calls.
class OtherProgram {
public:
    // A message-only window of the predefined STATIC class: it needs no class registration and
    // never appears on screen, yet can own the clipboard.
    OtherProgram()
        : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr)) {}
    ~OtherProgram() { DestroyWindow(m_window); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The clipboard holds these bytes alone, in a block of exactly their size.
    bool Offer(UINT format, std::span<const std::uint8_t> bytes) const {
        // Fails while another window has the clipboard open. Once this succeeds, each path must
        // reach CloseClipboard, or the view under test could not open it.
        if (!OpenClipboard(m_window)) return false;
        bool offered = false;
        // Emptying drops the earlier formats and makes m_window the owner, which SetClipboardData
        // relies on.
        if (EmptyClipboard()) {
            // Clipboard data must be in a moveable block.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
            if (void* p = block ? GlobalLock(block) : nullptr) {
                std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(p));
                GlobalUnlock(block);
            }
            // On success the system owns the block and it must not be freed here; only a refused
            // block is still ours.
            offered = block != nullptr && SetClipboardData(format, block) != nullptr;
            if (!offered && block != nullptr) GlobalFree(block);
        }
        CloseClipboard();
        return offered;
    }

    // The whole block the clipboard holds in the format; none when it holds none.
    std::optional<std::vector<std::uint8_t>> Read(UINT format) const {
        if (!OpenClipboard(m_window)) return std::nullopt;
        std::optional<std::vector<std::uint8_t>> bytes;
        // The handle stays the clipboard's property, so it is not freed, and its bytes are copied
        // out before CloseClipboard.
        if (HANDLE block = GetClipboardData(format)) {
            const SIZE_T size = GlobalSize(block);
            if (const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block))) {
                bytes.emplace(p, p + size);
                GlobalUnlock(block);
            }
        }
        CloseClipboard();
        return bytes;
    }

private:
    HWND m_window;
};

// A picture in which each byte differs from the next, row after row.
void FillBusy(CQuorvelDoc& doc) {
    // Within a row each step adds 31, and crossing into the next row adds 32. Neither is a
    // multiple of 256, so neighbours still differ after the cast to a byte.
    for (std::size_t i = 0; i < kPictureBytes; ++i)
        doc.m_vram[i] = static_cast<std::uint8_t>(i * 31 + i / kPictureRowBytes);
}

// Packs x * 4 above y * 6 above a constant 0x40, so (10, 5) gives 0x281E40. In the 60 by 40 DIB
// the largest values are 236 and 234, which fit a byte.
std::uint32_t Gradient(int x, int y) {
    return static_cast<std::uint32_t>((x * 4) << 16 | (y * 6) << 8 | 0x40);
}

// A packed DIB of 60 by 40 24-bit pixels behind a header of the given size.
std::vector<std::uint8_t> GradientDib(std::uint32_t headerSize) {
    const quorvel::testing::BmpForm form{.headerSize = headerSize, .width = 60, .height = 40};
    std::vector<std::uint32_t> colours;
    // Row by row, so the pixel (x, y) is at index y * 60 + x.
    for (int y = 0; y < form.height; ++y)
        for (int x = 0; x < form.width; ++x) colours.push_back(Gradient(x, y));
    std::vector<std::uint8_t> dib = quorvel::testing::MakeBitmapInfo(form);
    const std::vector<std::uint8_t> rows = quorvel::testing::PackRows(form, colours);
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

std::vector<std::uint8_t> PackedDibOf(CQuorvelDoc& doc) {
    const GlobalMemory block = doc.CreatePackedDib();
    const std::span<const std::uint8_t> bytes = block.Lock().Bytes();
    return {bytes.begin(), bytes.end()};
}

// The system returns the same number for the same name throughout the session, so a program that
// registers the name itself gets the format offered here.
UINT Registered(const wchar_t* name) { return RegisterClipboardFormatW(name); }

}  // namespace

// The view's copy and paste on the Windows clipboard itself, which other programs of the wine
// session share.
class WinClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyPutsTheBmpExportsBodyAsCfDib();
    void pasteReadsBitmapsAndPictureFiles_data();
    void pasteReadsBitmapsAndPictureFiles();
    void malformedBitmapIsRefused_data();
    void malformedBitmapIsRefused();
    void zeroSizeBlockIsRefusedUnlocked();

private:
    // Asks the view through its command update, without pasting anything.
    bool PasteEnabled() const {
        CCmdUI ui(ID_EDIT_PASTE);
        m_view->Update(ui);
        return ui.m_bEnabled;
    }

    OtherProgram m_other;
    TempDir m_dir;
    std::unique_ptr<CQuorvelDoc> m_doc;
    std::unique_ptr<CQuorvelView> m_view;
    // Filled in step with m_causes: entry i of both lists comes from the same message.
    QStringList m_messages;
    QStringList m_causes;
};

// Qt Test calls this before every test function and again before every data row, so no picture,
// modified flag or message carries over.
void WinClipboardTest::init() {
    m_messages.clear();
    m_causes.clear();
    m_doc = std::make_unique<CQuorvelDoc>();
    m_view = std::make_unique<CQuorvelView>(*m_doc);
    m_view->SetClipboard(std::make_unique<WinClipboard>());
    m_view->m_showMessage = [this](const QString& text, const QString& cause) {
        m_messages << text;
        m_causes << cause;
    };
}

void WinClipboardTest::cleanup() {
    // The view was built on a reference to the document, so it goes first.
    m_view.reset();
    m_doc.reset();
}

void WinClipboardTest::copyPutsTheBmpExportsBodyAsCfDib() {
    FillBusy(*m_doc);
    // The letter w and its terminator in UTF-16. Its absence after the copy shows that the view
    // emptied the clipboard before adding its own data.
    const std::vector<std::uint8_t> earlier{'w', 0, 0, 0};
    QVERIFY(m_other.Offer(CF_UNICODETEXT, earlier));
    QVERIFY(m_view->Execute(ID_EDIT_COPY));
    QCOMPARE(m_messages, QStringList());

    QVERIFY(m_doc->SaveBmpFile(m_dir / "export.bmp"));
    const std::vector<std::uint8_t> exported = ReadBytes(m_dir / "export.bmp");
    QCOMPARE(exported.size(), kPictureBmpFileBytes);
    // A BMP file is a file header followed by the packed DIB, so dropping the header leaves what
    // CF_DIB should hold.
    const std::vector<std::uint8_t> body(exported.begin() + kBitmapFileHeaderBytes, exported.end());
    const std::optional<std::vector<std::uint8_t>> dib = m_other.Read(CF_DIB);
    QVERIFY(dib.has_value());
    QCOMPARE(dib->size(), kPackedPictureBytes);
    QVERIFY(*dib == body);
    QVERIFY(!m_other.Read(CF_UNICODETEXT).has_value());
    // Other programs take it in the system's other bitmap forms as well.
    QVERIFY(IsClipboardFormatAvailable(CF_BITMAP));
    // Windows derives both forms from a CF_DIB on request.
    QVERIFY(IsClipboardFormatAvailable(CF_DIBV5));
}

// The pictureFile column chooses which importer builds the reference picture.
void WinClipboardTest::pasteReadsBitmapsAndPictureFiles_data() {
    QTest::addColumn<UINT>("format");
    QTest::addColumn<std::vector<std::uint8_t>>("bytes");
    QTest::addColumn<bool>("pictureFile");
    CQuorvelDoc other;
    FillBusy(other);
    // The braces give the value the column's type, UINT; the macro alone is an int, which Qt Test
    // would reject.
    QTest::newRow("CF_DIB, this program's") << UINT{CF_DIB} << PackedDibOf(other) << false;
    QTest::newRow("CF_DIB, 24-bit") << UINT{CF_DIB} << GradientDib(kBitmapInfoHeaderBytes) << false;
    QTest::newRow("CF_DIBV5") << UINT{CF_DIBV5} << GradientDib(kBitmapV5HeaderBytes) << false;
    const std::vector<std::uint8_t> png = quorvel::testing::EncodePng(
        90, 50, [](int x, int y) { return quorvel::testing::Opaque(Gradient(x, y)); });
    QTest::newRow("PNG") << Registered(L"PNG") << png << true;
    QTest::newRow("image/png") << Registered(L"image/png") << png << true;
    QTest::newRow("JFIF") << Registered(L"JFIF") << quorvel::testing::EncodeJpeg(90, 50, Gradient)
                          << true;
}

// Whatever the form, the picture is the one the import makes of the same bytes.
void WinClipboardTest::pasteReadsBitmapsAndPictureFiles() {
    QFETCH(UINT, format);
    QFETCH(std::vector<std::uint8_t>, bytes);
    QFETCH(bool, pictureFile);
    CQuorvelDoc reference;
    if (pictureFile) {
        QVERIFY(reference.ImportPictureFile(bytes));
    } else {
        const GlobalMemory block = GlobalMemory::FromBytes(bytes);
        QVERIFY(reference.ImportPackedDib(block));
    }
    // Guards the comparison below: were the reference still blank, a paste that did nothing would
    // match it.
    QVERIFY(reference.m_vram != CQuorvelDoc().m_vram);

    QVERIFY(m_other.Offer(format, bytes));
    // Checked after the offer, since it depends on what the clipboard holds now.
    QVERIFY(PasteEnabled());
    QVERIFY(m_view->Execute(ID_EDIT_PASTE));
    QCOMPARE(m_messages, QStringList());
    QVERIFY(m_doc->m_vram == reference.m_vram);
    QVERIFY(m_doc->IsModified());
    // The clipboard's block stays the clipboard's.
    QVERIFY(m_other.Read(format).has_value());
}

void WinClipboardTest::malformedBitmapIsRefused_data() {
    QTest::addColumn<UINT>("format");
    QTest::addColumn<std::vector<std::uint8_t>>("bytes");
    QTest::addColumn<QString>("cause");
    const QString cutShort = QStringLiteral("画素データが途中で切れています。");
    const QString headerCut = QStringLiteral("ビットマップヘッダーが途中で切れています。");
    CQuorvelDoc other;
    const std::vector<std::uint8_t> dib = PackedDibOf(other);
    std::vector<std::uint8_t> tall = dib;
    // Only the header's height grows; the pixel data stays one row short of it.
    StoreLe32(tall.data() + kBiHeightOffset, kPictureHeight + 1);
    std::vector<std::uint8_t> tallV5 = GradientDib(kBitmapV5HeaderBytes);
    // The DIB holds 40 rows of 180 bytes, 7200 in all, while 41 rows would need 7380.
    StoreLe32(tallV5.data() + kBiHeightOffset, 41);

    QTest::newRow("one byte short")
        << UINT{CF_DIB} << std::vector(dib.begin(), dib.end() - 1) << cutShort;
    QTest::newRow("a row more than it holds") << UINT{CF_DIB} << tall << cutShort;
    QTest::newRow("CF_DIBV5, a row more than it holds") << UINT{CF_DIBV5} << tallV5 << cutShort;
    // 30 bytes end inside the 40-byte info header, so the cause names the header, not the pixels.
    QTest::newRow("header cut") << UINT{CF_DIB} << std::vector(dib.begin(), dib.begin() + 30)
                                << headerCut;
}

void WinClipboardTest::malformedBitmapIsRefused() {
    QFETCH(UINT, format);
    QFETCH(std::vector<std::uint8_t>, bytes);
    QFETCH(QString, cause);
    // A busy picture makes even a partial overwrite visible. It is written straight into m_vram,
    // which leaves the document unmodified for the last check.
    FillBusy(*m_doc);
    const VramImage before = m_doc->m_vram;
    QVERIFY(m_other.Offer(format, bytes));
    m_view->OnEditPaste();
    // Comparing whole lists also proves that exactly one message was shown.
    QCOMPARE(m_messages, QStringList{kPasteFailed});
    QCOMPARE(m_causes, QStringList{cause});
    QVERIFY(m_doc->m_vram == before);
    QVERIFY(!m_doc->IsModified());
}

// Wine's clipboard refuses a block of no bytes, which Windows' may hand on; its import reads the
// size before it locks.
void WinClipboardTest::zeroSizeBlockIsRefusedUnlocked() {
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    QVERIFY(empty != nullptr);
    {
        // Borrowed, so the block remains this test's to free; the inner scope ends the wrapper
        // before that happens.
        const GlobalMemory block = GlobalHandle::Borrow(empty);
        QVERIFY(block);
        QCOMPARE(block.Size(), std::size_t{0});
        Failure why;
        QVERIFY(!m_doc->ImportPackedDib(block, &why));
        // No bytes at all counts as a header cut short, the same cause as a partial header.
        QCOMPARE(why.picture, PictureCause::truncatedHeader);
        QCOMPARE(block.LockCount(), 0);
    }
    QVERIFY(!m_doc->IsModified());
    // GlobalFree returns null on success, so this also shows that the wrapper had not freed the
    // block.
    QCOMPARE(GlobalFree(empty), HGLOBAL{});
}

QTEST_MAIN(WinClipboardTest)
#include "win_clipboard_test.moc"
