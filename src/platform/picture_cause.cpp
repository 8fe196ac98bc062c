/*
 * Turns a picture failure into a fixed English phrase through one switch. The phrases are string
 * literals, so a caller may keep the pointer for as long as the program runs and must not free it.
 */
#include "platform/picture_cause.h"

namespace quorvel {

const char* PictureCauseText(PictureCause error) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new cause that has no phrase yet.
    switch (error) {
        case PictureCause::none: return "no error";
        case PictureCause::notBmp: return "not a BMP file";
        case PictureCause::unsupportedHeader: return "unsupported bitmap header";
        case PictureCause::unsupportedBitCount: return "unsupported bits per pixel";
        case PictureCause::unsupportedCompression: return "unsupported compression";
        case PictureCause::embeddedImage: return "embedded JPEG or PNG image";
        case PictureCause::truncatedHeader: return "truncated bitmap header";
        case PictureCause::badColorTable: return "bad colour table";
        case PictureCause::badMasks: return "bad colour masks";
        case PictureCause::badDimensions: return "bad image dimensions";
        case PictureCause::truncatedPixels: return "truncated pixel data";
        case PictureCause::badRle: return "bad run-length data";
        case PictureCause::tooLarge: return "image too large";
        case PictureCause::outOfMemory: return "out of memory";
        case PictureCause::fileError: return "cannot read the file";
        case PictureCause::badPixelOffset: return "pixel data offset inside the header";
        case PictureCause::corruptData: return "damaged picture data";
        case PictureCause::unsupportedPicture: return "unsupported picture form";
        case PictureCause::overDecodeLimit: return "animation too large to compose whole";
        case PictureCause::badColorProfile: return "unreadable colour profile";
        case PictureCause::truncatedSignature: return "truncated picture file";
        case PictureCause::unsupportedJpegProcess:
            return "unsupported JPEG process (lossless or hierarchical)";
        // Fixed text without numbers; PixelLimitText builds the message that gives the refused
        // size and the limit.
        case PictureCause::tooManyPixels: return "picture too large";
        case PictureCause::tooManyScans: return "too many scans in progressive JPEG";
        case PictureCause::shortRamFile: return "not a RAM file";
    }
    // Reached only by a value that is no enumerator, such as one made by a cast; without this line
    // the function would end without returning a value.
    return "unknown bitmap error";
}

}  // namespace quorvel
