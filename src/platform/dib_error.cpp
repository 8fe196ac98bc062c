/*
 * Gives each bitmap error a short English phrase to show to the user or put in a message. It is
 * one switch that returns string literals, so it allocates nothing, and the result stays valid for
 * the whole run and must not be freed.
 */
#include "platform/dib_error.h"

namespace quorvel {

const char* DibErrorText(DibError error) {
    // The switch has no default, which lets a compiler warn when an enumerator is added without
    // its phrase here.
    switch (error) {
        case DibError::none: return "no error";
        case DibError::notBmp: return "not a BMP file";
        case DibError::unsupportedHeader: return "unsupported bitmap header";
        case DibError::unsupportedBitCount: return "unsupported bits per pixel";
        case DibError::unsupportedCompression: return "unsupported compression";
        case DibError::embeddedImage: return "embedded JPEG or PNG image";
        case DibError::truncatedHeader: return "truncated bitmap header";
        case DibError::badColorTable: return "bad colour table";
        case DibError::badMasks: return "bad colour masks";
        case DibError::badDimensions: return "bad image dimensions";
        case DibError::truncatedPixels: return "truncated pixel data";
        case DibError::badRle: return "bad run-length data";
        case DibError::tooLarge: return "image too large";
        case DibError::outOfMemory: return "out of memory";
        case DibError::fileError: return "cannot read the file";
        case DibError::badPixelOffset: return "pixel data offset inside the header";
        case DibError::corruptData: return "damaged picture data";
        case DibError::unsupportedPicture: return "unsupported picture form";
        // Tells a picture that has to be decoded whole from the plain size refusals, which have
        // phrases of their own under tooLarge and tooManyPixels.
        case DibError::overDecodeLimit:
            return "picture too large to decode whole (interlaced or progressive)";
        case DibError::badColorProfile: return "unreadable colour profile";
        case DibError::truncatedSignature: return "truncated picture file";
        case DibError::unsupportedJpegProcess:
            return "unsupported JPEG process (lossless or hierarchical)";
        case DibError::tooManyPixels: return "picture too large";
        case DibError::tooManyScans: return "too many scans in progressive JPEG";
        case DibError::shortRamFile: return "not a RAM file";
    }
    // Reached only by a value that matches no case, such as a number cast to DibError, so the
    // caller gets a string and never null.
    return "unknown bitmap error";
}

}  // namespace quorvel
