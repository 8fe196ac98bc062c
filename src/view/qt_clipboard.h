#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/clipboard.h"

class QImage;
class QMimeData;

namespace quorvel {

// The desktop's clipboard through Qt. A device-independent bitmap goes out as "image/bmp", the BMP
// file form, and as an ordinary image that Qt offers as PNG among others. It comes in from
// "image/bmp". A PNG, JPEG, GIF or WebP file comes in as it stands (kCfPictureFile); only an image
// in none of these forms is converted by Qt into a 32-bit packed DIB.
class QtClipboard : public Clipboard {
public:
    QtClipboard();
    ~QtClipboard() override;

    bool Open() override;
    // Hands what was put since Empty over to the clipboard.
    void Close() override;
    bool Empty() override;
    // Takes kCfDib only, and only a block that the BMP file form can hold.
    bool SetData(std::uint32_t format, GlobalMemory&& block) override;
    // kCfDib or kCfPictureFile, each read from the desktop once while open.
    const GlobalMemory* GetData(std::uint32_t format) override;
    bool IsFormatAvailable(std::uint32_t format) const override;

private:
    bool m_open = false;
    std::unique_ptr<QMimeData> m_pending;  // the new content once emptied
    // What has been read since Open, by format; an empty block when there was none.
    std::map<std::uint32_t, GlobalMemory> m_fetched;
};

// The MIME type of the BMP file form.
inline constexpr const char* kBmpMimeType = "image/bmp";

// A bottom-up 32-bit packed DIB of the image, transparent parts laid over white; empty for a null
// image or one with more pixel bytes than the import holds (kMaxDibHeapBytes).
GlobalMemory PackedDibFromImage(const QImage& image);

}  // namespace quorvel
