#include "convert/picture_conversion.h"

#include "convert/dithering.h"
#include "convert/picture_sampling.h"

namespace quorvel {

void ConvertIntoPicture(const PixelSource& source, const ConversionSettings& settings,
                        bool diffusion, PictureBytes picture) {
    const std::unique_ptr<SampleRows> rows =
        SamplePicture(source, settings.resampling, settings.framing);
    const std::unique_ptr<RowReducer> reducer =
        MakeRowReducer(settings.dithering, settings.linearLight, diffusion);
    RowSamples samples;
    for (int y = 0; y < kPictureHeight; ++y) {
        rows->Row(y, samples);
        reducer->Reduce(y, samples, picture);
    }
}

}  // namespace quorvel
