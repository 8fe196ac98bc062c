#include "view/qt_clipboard.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include "doc/bmp_file_form.h"
#include "platform/bitmap_info.h"

namespace quorvel {

namespace {

// QImage's RGB32 word, 0xffRRGGBB, lies in memory as the DIB's 32-bit pixel: blue first.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint16_t kImageBitCount = 32;
constexpr std::uint64_t kImagePixelBytes = 4;

QString BmpMimeType() { return QString::fromLatin1(kBmpMimeType); }

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

const QMimeData* Content() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

CGlobalMemory FetchPackedDib() {
    const QMimeData* mime = Content();
    if (mime == nullptr) return {};
    if (mime->hasFormat(BmpMimeType()))
        return PackedDibFromBmpFile(Bytes(mime->data(BmpMimeType())));
    if (mime->hasImage()) return PackedDibFromImage(qvariant_cast<QImage>(mime->imageData()));
    return {};
}

}  // namespace

CQtClipboard::CQtClipboard() = default;
CQtClipboard::~CQtClipboard() = default;

bool CQtClipboard::Open() {
    if (m_bOpen) return false;
    m_bOpen = true;
    return true;
}

void CQtClipboard::Close() {
    if (!m_bOpen) return;
    m_bOpen = false;
    m_bFetched = false;
    m_fetched.Free();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_pending && clipboard != nullptr) clipboard->setMimeData(m_pending.release());
    m_pending.reset();
}

bool CQtClipboard::Empty() {
    if (!m_bOpen) return false;
    m_pending = std::make_unique<QMimeData>();
    return true;
}

bool CQtClipboard::SetData(std::uint32_t format, CGlobalMemory&& block) {
    if (!m_bOpen || !m_pending || format != kCfDib || !block) return false;
    std::vector<std::uint8_t> file;
    {
        const CGlobalLock lock = block.Lock();
        if (!lock) return false;
        file = BmpFileFromPackedDib(lock.Bytes());
    }
    if (file.empty()) return false;
    const QByteArray bmp(reinterpret_cast<const char*>(file.data()),
                         static_cast<qsizetype>(file.size()));
    // Qt renders the image in the forms that other programs ask for, PNG first.
    const QImage image = QImage::fromData(bmp, "BMP");
    m_pending->setData(BmpMimeType(), bmp);
    if (!image.isNull()) m_pending->setImageData(image);
    block.Free();
    return true;
}

const CGlobalMemory* CQtClipboard::GetData(std::uint32_t format) {
    if (!m_bOpen || format != kCfDib) return nullptr;
    if (!m_bFetched) {
        m_fetched = FetchPackedDib();
        m_bFetched = true;
    }
    return m_fetched ? &m_fetched : nullptr;
}

bool CQtClipboard::IsFormatAvailable(std::uint32_t format) const {
    if (format != kCfDib) return false;
    const QMimeData* mime = Content();
    return mime != nullptr && (mime->hasFormat(BmpMimeType()) || mime->hasImage());
}

CGlobalMemory PackedDibFromImage(const QImage& image) {
    if (image.isNull()) return {};
    const auto width = static_cast<std::uint64_t>(image.width());
    const auto height = static_cast<std::uint64_t>(image.height());
    const std::uint64_t rowBytes = width * kImagePixelBytes;
    const std::uint64_t pixelBytes = rowBytes * height;
    if (pixelBytes > kMaxGlobalMemoryBytes - kBitmapInfoHeaderBytes) return {};

    QImage opaque(image.size(), QImage::Format_RGB32);
    if (opaque.isNull()) return {};
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }

    CGlobalMemory block =
        CGlobalMemory::Alloc(static_cast<std::size_t>(kBitmapInfoHeaderBytes + pixelBytes));
    if (!block) return {};
    {
        const CGlobalLock lock = block.Lock();
        if (!lock) return {};
        BitmapInfoHeader h{};
        h.biSize = kBitmapInfoHeaderBytes;
        h.biWidth = image.width();
        h.biHeight = image.height();
        h.biPlanes = 1;
        h.biBitCount = kImageBitCount;
        h.biCompression = kBiRgb;
        h.biSizeImage = static_cast<std::uint32_t>(std::min<std::uint64_t>(pixelBytes, UINT32_MAX));
        WriteBitmapInfoHeader(h, lock.Bytes().first<kBitmapInfoHeaderBytes>());
        // Rows go bottom first.
        std::uint8_t* rows = lock.Bytes().data() + kBitmapInfoHeaderBytes;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(rows + rowBytes * static_cast<std::uint64_t>(image.height() - 1 - y),
                        opaque.constScanLine(y), static_cast<std::size_t>(rowBytes));
    }
    return block;
}

}  // namespace quorvel
