#include "codecs/bmp_decoder.h"

#include <algorithm>

#include "codecs/bmp_rle.h"
#include "platform/mapped_file.h"

namespace quorvel {

namespace {

std::unique_ptr<CDibSection> Fail(DibError* error, DibError e) {
    if (error) *error = e;
    return nullptr;
}

// Reads a whole BMP file. When mapping is given, fileBytes are its bytes and an uncompressed
// image is left where it lies; otherwise the pixels are copied.
std::unique_ptr<CDibSection> LoadFromBytes(std::span<const std::uint8_t> fileBytes,
                                           const std::shared_ptr<CMappedFile>& mapping,
                                           DibError* error) {
    if (fileBytes.size() < sizeof(kBitmapFileType) ||
        LoadLe16(fileBytes.data() + kFileTypeOffset) != kBitmapFileType)
        return Fail(error, DibError::notBmp);
    if (fileBytes.size() < kBitmapFileHeaderBytes) return Fail(error, DibError::truncatedHeader);
    const std::uint64_t offBits = LoadLe32(fileBytes.data() + kFileOffBitsOffset);
    const std::uint64_t tableLimit =
        offBits > kBitmapFileHeaderBytes ? offBits - kBitmapFileHeaderBytes : 0;

    DibFormat format;
    if (DibError e =
            ParseDibInfo(fileBytes.subspan(kBitmapFileHeaderBytes), tableLimit, true, format);
        e != DibError::none)
        return Fail(error, e);
    if (offBits < kBitmapFileHeaderBytes + format.tableOffset)
        return Fail(error, DibError::badPixelOffset);
    if (offBits > fileBytes.size()) return Fail(error, DibError::truncatedPixels);
    const std::span<const std::uint8_t> data = fileBytes.subspan(static_cast<std::size_t>(offBits));

    if (format.compression == kBiRle8 || format.compression == kBiRle4) {
        if (format.pixelBytes > kMaxDibHeapBytes) return Fail(error, DibError::tooLarge);
        auto pixels = AllocDibPixels(format.pixelBytes);
        if (!pixels) return Fail(error, DibError::outOfMemory);
        const std::span<std::uint8_t> bits(pixels.get(),
                                           static_cast<std::size_t>(format.pixelBytes));
        if (DibError e = DecodeDibRle(format, data, bits); e != DibError::none)
            return Fail(error, e);
        format.compression = kBiRgb;
        format.header.biCompression = kBiRgb;
        auto section = CDibSection::Adopt(format, bits, pixels);
        if (!section) return Fail(error, DibError::outOfMemory);
        if (error) *error = DibError::none;
        return section;
    }

    if (format.pixelBytes > (mapping ? kMaxDibMappedBytes : kMaxDibHeapBytes))
        return Fail(error, DibError::tooLarge);
    if (data.size() < format.pixelBytes) return Fail(error, DibError::truncatedPixels);
    const auto bytes = static_cast<std::size_t>(format.pixelBytes);
    std::unique_ptr<CDibSection> section;
    if (mapping) {
        section = CDibSection::Adopt(
            format, mapping->Bytes().subspan(static_cast<std::size_t>(offBits), bytes), mapping);
        // The section owns the mapping, so the mapping outlives the release.
        if (section)
            section->SetPageRelease([file = mapping.get()](std::span<const std::uint8_t> range) {
                file->ReleasePages(range);
            });
    } else {
        auto pixels = AllocDibPixels(format.pixelBytes);
        if (!pixels) return Fail(error, DibError::outOfMemory);
        std::copy_n(data.begin(), bytes, pixels.get());
        section = CDibSection::Adopt(format, {pixels.get(), bytes}, pixels);
    }
    if (!section) return Fail(error, DibError::outOfMemory);
    if (error) *error = DibError::none;
    return section;
}

}  // namespace

std::unique_ptr<CDibSection> LoadBmpImage(const std::filesystem::path& path, DibError* error,
                                          std::error_code* fileError) {
    std::error_code ec;
    std::shared_ptr<CMappedFile> mapping = CMappedFile::Open(path, ec);
    if (fileError) *fileError = ec;
    if (!mapping) return Fail(error, DibError::fileError);
    return LoadFromBytes(mapping->Bytes(), mapping, error);
}

std::unique_ptr<CDibSection> LoadBmpImage(std::span<const std::uint8_t> fileBytes,
                                          DibError* error) {
    return LoadFromBytes(fileBytes, nullptr, error);
}

}  // namespace quorvel
