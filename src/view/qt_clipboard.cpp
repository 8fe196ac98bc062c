#include "view/qt_clipboard.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>

#include "codecs/bmp_decoder.h"
#include "doc/bmp_file_form.h"
#include "platform/bitmap_info.h"
#include "platform/dib_format.h"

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

// The picture files that the decoders read, as the desktop names them; PNG, which loses nothing,
// is taken first where several are offered.
constexpr const char* kPictureFileTypes[] = {"image/png", "image/jpeg", "image/gif", "image/webp"};

// The first picture-file type that the content offers; empty when none.
QString PictureFileType(const QMimeData& mime) {
    for (const char* type : kPictureFileTypes)
        if (const QString name = QString::fromLatin1(type); mime.hasFormat(name)) return name;
    return {};
}

// The first of the content's types that Qt reads as an image. A foreign owner's content also
// offers each of them as Qt's own image type; content from inside this process does not.
QString ReadableImageType(const QMimeData& mime) {
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : mime.formats())
        if (readable.contains(type.toLatin1())) return type;
    return {};
}

// An image that comes in no form the import reads itself, such as another program's own image
// kept by Qt; it is converted here.
bool OffersOnlyImage(const QMimeData& mime) {
    return !mime.hasFormat(BmpMimeType()) && PictureFileType(mime).isEmpty() &&
           (mime.hasImage() || !ReadableImageType(mime).isEmpty());
}

GlobalMemory FetchPackedDib() {
    const QMimeData* mime = Content();
    if (mime == nullptr) return {};
    if (mime->hasFormat(BmpMimeType())) {
        Result<GlobalMemory> packed = PackedDibFromBmpFile(Bytes(mime->data(BmpMimeType())));
        return packed ? std::move(packed.value()) : GlobalMemory();
    }
    if (!OffersOnlyImage(*mime)) return {};
    if (mime->hasImage()) return PackedDibFromImage(qvariant_cast<QImage>(mime->imageData()));
    return PackedDibFromImage(QImage::fromData(mime->data(ReadableImageType(*mime))));
}

GlobalMemory FetchPictureFile() {
    const QMimeData* mime = Content();
    if (mime == nullptr) return {};
    const QString type = PictureFileType(*mime);
    if (type.isEmpty()) return {};
    return GlobalMemory::FromBytes(Bytes(mime->data(type)));
}

// The BMP file's picture as the program itself reads it, for the programs that take images.
QImage ImageOfBmpFile(std::span<const std::uint8_t> file) {
    const BitmapResult loaded = LoadBmpImage(file);
    if (!loaded) return {};
    const std::unique_ptr<DibSection>& section = loaded.value();
    QImage image(section->Width(), section->Height(), QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t bgr = section->GetPixel(x, y);
            row[x] = qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                          static_cast<int>((bgr >> 16) & 0xFF));
        }
    }
    return image;
}

}  // namespace

QtClipboard::QtClipboard() = default;
QtClipboard::~QtClipboard() = default;

bool QtClipboard::Open() {
    if (m_open) return false;
    m_open = true;
    return true;
}

void QtClipboard::Close() {
    if (!m_open) return;
    m_open = false;
    m_fetched.clear();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (m_pending && clipboard != nullptr) clipboard->setMimeData(m_pending.release());
    m_pending.reset();
}

bool QtClipboard::Empty() {
    if (!m_open) return false;
    m_pending = std::make_unique<QMimeData>();
    return true;
}

bool QtClipboard::SetData(std::uint32_t format, GlobalMemory&& block) {
    if (!m_open || !m_pending || format != kCfDib || !block) return false;
    std::vector<std::uint8_t> file;
    {
        const GlobalMemoryLock lock = block.Lock();
        if (!lock) return false;
        file = BmpFileFromPackedDib(lock.Bytes());
    }
    if (file.empty()) return false;
    const QByteArray bmp(reinterpret_cast<const char*>(file.data()),
                         static_cast<qsizetype>(file.size()));
    // Qt renders the image in the forms that other programs ask for, PNG first.
    const QImage image = ImageOfBmpFile(file);
    m_pending->setData(BmpMimeType(), bmp);
    if (!image.isNull()) m_pending->setImageData(image);
    block.Free();
    return true;
}

const GlobalMemory* QtClipboard::GetData(std::uint32_t format) {
    if (!m_open || (format != kCfDib && format != kCfPictureFile)) return nullptr;
    auto it = m_fetched.find(format);
    if (it == m_fetched.end())
        it = m_fetched.emplace(format, format == kCfDib ? FetchPackedDib() : FetchPictureFile())
                 .first;
    return it->second ? &it->second : nullptr;
}

bool QtClipboard::IsFormatAvailable(std::uint32_t format) const {
    const QMimeData* mime = Content();
    if (mime == nullptr) return false;
    if (format == kCfDib) return mime->hasFormat(BmpMimeType()) || OffersOnlyImage(*mime);
    if (format == kCfPictureFile) return !PictureFileType(*mime).isEmpty();
    return false;
}

GlobalMemory PackedDibFromImage(const QImage& image) {
    if (image.isNull()) return {};
    const auto width = static_cast<std::uint64_t>(image.width());
    const auto height = static_cast<std::uint64_t>(image.height());
    const std::uint64_t rowBytes = width * kImagePixelBytes;
    const std::uint64_t pixelBytes = rowBytes * height;
    // The import copies the pixels into memory of its own, within the same limit; a larger
    // image is not built only to be refused.
    if (pixelBytes > kMaxDibHeapBytes) return {};

    QImage opaque(image.size(), QImage::Format_RGB32);
    if (opaque.isNull()) return {};
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }

    GlobalMemory block =
        GlobalMemory::Alloc(static_cast<std::size_t>(kBitmapInfoHeaderBytes + pixelBytes));
    if (!block) return {};
    {
        const GlobalMemoryLock lock = block.Lock();
        if (!lock) return {};
        BitmapInfoHeader h{};
        h.biSize = kBitmapInfoHeaderBytes;
        h.biWidth = image.width();
        h.biHeight = image.height();
        h.biPlanes = 1;
        h.biBitCount = kImageBitCount;
        h.biCompression = kBiRgb;
        h.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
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
