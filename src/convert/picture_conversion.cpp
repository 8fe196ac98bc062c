#include "convert/picture_conversion.h"

#include "convert/dithering.h"
#include "convert/picture_sampler.h"
#include "convert/picture_sampling.h"

namespace quorvel {

void ReduceIntoPicture(SampleRows& rows, const ConversionSettings& settings, bool diffusion,
                       PictureBytes picture) {
    const std::unique_ptr<RowReducer> reducer =
        MakeRowReducer(settings.dithering, settings.linearLight, diffusion);
    RowSamples samples;
    for (int y = 0; y < kPictureHeight; ++y) {
        rows.Row(y, samples);
        reducer->Reduce(y, samples, picture);
    }
}

void ConvertIntoPicture(const PixelSource& source, const ConversionSettings& settings,
                        bool diffusion, PictureBytes picture) {
    const std::unique_ptr<SampleRows> rows =
        SamplePicture(source, settings.resampling, settings.Frame());
    ReduceIntoPicture(*rows, settings, diffusion, picture);
}

PictureCause ConvertIntoPicture(PictureRows& rows, const ConversionSettings& settings,
                                bool diffusion, PictureBytes picture, PixelSink* alsoTo) {
    const std::unique_ptr<PictureSampler> sampler =
        MakePictureSampler(rows.Width(), rows.Height(), settings.resampling, settings.Frame());
    PictureCause error = PictureCause::none;
    if (alsoTo) {
        BothSinks both(*sampler, *alsoTo);
        error = rows.Deliver(both);
    } else {
        error = rows.Deliver(*sampler);
    }
    if (error == PictureCause::none) ReduceIntoPicture(*sampler, settings, diffusion, picture);
    return error;
}

}  // namespace quorvel
