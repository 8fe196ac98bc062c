#pragma once

namespace quorvel {

// Why a picture could not be created or loaded, whatever its form (a bitmap, a PNG, JPEG, GIF or
// WebP file, a RAM file); one kind for each way the input can be wrong.
enum class PictureCause {
    none,
    notBmp,                  // no "BM" file header
    unsupportedHeader,       // a header size or plane count no reader knows
    unsupportedBitCount,     // bits per pixel other than 1, 2, 4, 8, 16, 24, 32
    unsupportedCompression,  // a compression this reader has no decoder for (or not for this depth)
    embeddedImage,           // JPEG or PNG inside the bitmap
    truncatedHeader,         // the bytes end inside the header or its masks
    badColorTable,           // more entries than the depth allows, or the table is cut short
    badMasks,                // a colour mask that is empty, not contiguous or overlapping
    badDimensions,           // zero or negative width, zero height, or a top-down compressed image
    truncatedPixels,         // fewer pixel bytes than the header describes
    badRle,                  // run-length data that runs off the image or ends without an end mark
    tooLarge,                // over the width, height or pixel-memory limits
    outOfMemory,
    fileError,           // the file could not be opened or read
    badPixelOffset,      // the file's pixel data offset lies inside its header or colour table
    corruptData,         // compressed picture data (PNG, JPEG, GIF, WebP) that does not decode
    unsupportedPicture,  // a picture form its decoder does not read (12-bit JPEG, ...)
    overDecodeLimit,     // an animated picture composed whole would need more than the memory limit
    badColorProfile,     // an embedded ICC colour profile that cannot be read
    truncatedSignature,  // the file ends inside the signature of a picture format
    unsupportedJpegProcess,  // a lossless or hierarchical JPEG, which libjpeg does not decode
    tooManyPixels,           // more pixels than the readers' limit, as the header says
    tooManyScans,            // a progressive JPEG of more scans than any encoder writes
    shortRamFile,            // a RAM file that holds fewer bytes than the VRAM image
};

// One short English line for each error, for messages.
const char* PictureCauseText(PictureCause error);

}  // namespace quorvel
