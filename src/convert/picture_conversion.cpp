/*
 * Runs a conversion from source to picture: sampling, then adjustments where they change
 * something, then reduction row by row. Both entry points end in the same pull loop, which asks a
 * SampleRows for each row and hands it to the reducer. They differ in how the samples arise: a
 * pixel source is wrapped directly, while a decoder first pushes its rows into a sampler that is
 * read afterwards.
 */
#include "convert/picture_conversion.h"

#include "convert/adjustments.h"
#include "convert/dithering.h"
#include "convert/picture_sampler.h"
#include "convert/picture_sampling.h"

namespace quorvel {

void ReduceIntoPicture(SampleRows& rows, const ConversionSettings& settings, bool diffusion,
                       PictureBytes picture) {
    // Made afresh for each picture, so no diffusion error is carried over from an earlier one.
    const std::unique_ptr<RowReducer> reducer =
        MakeRowReducer(settings.dithering, settings.linearLight, diffusion);
    RowSamples samples;
    // The order matters: the diffusing reducers expect row y straight after row y - 1.
    for (int y = 0; y < kPictureHeight; ++y) {
        rows.Row(y, samples);
        reducer->Reduce(y, samples, picture);
    }
}

namespace {

// The reduction of a width by height source's samples, adjusted first unless the adjustments
// are neutral, in which case the samples go to the reduction untouched.
void AdjustAndReduce(SampleRows& rows, std::int32_t width, std::int32_t height,
                     const ConversionSettings& settings, bool diffusion, PictureBytes picture) {
    if (settings.adjustments.IsNeutral())
        return ReduceIntoPicture(rows, settings, diffusion, picture);
    // Wraps the sampled rows and refers to the same framing as the sampling, so width and height
    // must be the source's own, not the picture's.
    AdjustedRows adjusted(rows, settings.adjustments,
                          FramePicture(width, height, settings.framing));
    ReduceIntoPicture(adjusted, settings, diffusion, picture);
}

}  // namespace

void ConvertIntoPicture(const PixelSource& source, const ConversionSettings& settings,
                        bool diffusion, PictureBytes picture) {
    const std::unique_ptr<SampleRows> rows =
        SamplePicture(source, settings.resampling, settings.framing);
    AdjustAndReduce(*rows, source.Width(), source.Height(), settings, diffusion, picture);
}

PictureCause ConvertIntoPicture(PictureRows& rows, const ConversionSettings& settings,
                                bool diffusion, PictureBytes picture, PixelSink* alsoTo) {
    // The sampler plays two parts: Deliver fills it as a sink, then the reduction reads it as
    // sample rows. It is built from the decoder's size, so that must be known before delivery.
    const std::unique_ptr<PictureSampler> sampler =
        MakePictureSampler(rows.Width(), rows.Height(), settings.resampling, settings.framing);
    PictureCause error = PictureCause::none;
    if (alsoTo) {
        BothSinks both(*sampler, *alsoTo);
        error = rows.Deliver(both);
    } else {
        error = rows.Deliver(*sampler);
    }
    // The picture is first touched here, after the whole delivery has succeeded, which is why a
    // failed decode leaves it unchanged.
    if (error == PictureCause::none)
        AdjustAndReduce(*sampler, rows.Width(), rows.Height(), settings, diffusion, picture);
    return error;
}

}  // namespace quorvel
