#include "convert/picture_conversion.h"

#include <algorithm>

#include "convert/adjustments.h"
#include "convert/dithering.h"
#include "convert/picture_sampler.h"
#include "convert/picture_sampling.h"

namespace quorvel {

namespace {

std::uint8_t Channel(std::int32_t sample) {
    return static_cast<std::uint8_t>(std::clamp(sample, 0, 255));
}

void KeepRow(int y, const RowSamples& samples, FittedSamples& fitted) {
    std::transform(samples.begin(), samples.end(),
                   fitted.begin() + static_cast<std::ptrdiff_t>(y) * kPictureWidth,
                   [](const Rgb& s) {
                       return Rgb8{Channel(s.red), Channel(s.green), Channel(s.blue)};
                   });
}

}  // namespace

void ReduceIntoPicture(SampleRows& rows, const ConversionSettings& settings, bool diffusion,
                       PictureBytes picture, FittedSamples* fitted) {
    const std::unique_ptr<RowReducer> reducer =
        MakeRowReducer(settings.dithering, settings.linearLight, diffusion);
    if (fitted) fitted->resize(kFittedSampleCount);
    RowSamples samples;
    for (int y = 0; y < kPictureHeight; ++y) {
        rows.Row(y, samples);
        if (fitted) KeepRow(y, samples, *fitted);
        reducer->Reduce(y, samples, picture);
    }
}

namespace {

// The reduction of a width by height source's samples, adjusted first unless the adjustments
// are neutral, in which case the samples go to the reduction untouched; fitted, when set, takes
// them as the reduction has them.
void AdjustAndReduce(SampleRows& rows, std::int32_t width, std::int32_t height,
                     const ConversionSettings& settings, bool diffusion, PictureBytes picture,
                     FittedSamples* fitted) {
    if (settings.adjustments.IsNeutral())
        return ReduceIntoPicture(rows, settings, diffusion, picture, fitted);
    AdjustedRows adjusted(rows, settings.adjustments,
                          FramePicture(width, height, settings.Frame()));
    ReduceIntoPicture(adjusted, settings, diffusion, picture, fitted);
}

}  // namespace

void ConvertIntoPicture(const PixelSource& source, const ConversionSettings& settings,
                        bool diffusion, PictureBytes picture, FittedSamples* fitted) {
    const std::unique_ptr<SampleRows> rows =
        SamplePicture(source, settings.resampling, settings.Frame());
    AdjustAndReduce(*rows, source.Width(), source.Height(), settings, diffusion, picture, fitted);
}

PictureCause ConvertIntoPicture(PictureRows& rows, const ConversionSettings& settings,
                                bool diffusion, PictureBytes picture, PixelSink* alsoTo,
                                FittedSamples* fitted) {
    const std::unique_ptr<PictureSampler> sampler =
        MakePictureSampler(rows.Width(), rows.Height(), settings.resampling, settings.Frame());
    PictureCause error = PictureCause::none;
    if (alsoTo) {
        BothSinks both(*sampler, *alsoTo);
        error = rows.Deliver(both);
    } else {
        error = rows.Deliver(*sampler);
    }
    if (error == PictureCause::none)
        AdjustAndReduce(*sampler, rows.Width(), rows.Height(), settings, diffusion, picture,
                        fitted);
    return error;
}

}  // namespace quorvel
