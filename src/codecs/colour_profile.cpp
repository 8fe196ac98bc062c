#include "codecs/colour_profile.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace quorvel {

namespace {

// How far a profile's colourants and curves may lie from sRGB's and still be taken for it: the
// rounding of a 16.16 fixed-point tag, with room.
constexpr double kSrgbTolerance = 0.002;
constexpr int kCurveProbes = 16;
// Whether Little CMS failed to get memory on this thread since the conversion's start: it gives
// no other sign that a profile was refused for want of memory rather than for its content.
thread_local bool t_outOfMemory = false;

void* Allocate(cmsContext, cmsUInt32Number bytes) {
    void* p = std::malloc(bytes);
    if (!p && bytes != 0) t_outOfMemory = true;
    return p;
}
void* Reallocate(cmsContext, void* p, cmsUInt32Number bytes) {
    void* moved = std::realloc(p, bytes);
    if (!moved && bytes != 0) t_outOfMemory = true;
    return moved;
}
void Release(cmsContext, void* p) { std::free(p); }

cmsPluginMemHandler MemoryPlugin() {
    cmsPluginMemHandler plugin{};
    plugin.base.Magic = cmsPluginMagicNumber;
    plugin.base.ExpectedVersion = LCMS_VERSION;
    plugin.base.Type = cmsPluginMemHandlerSig;
    plugin.MallocPtr = Allocate;
    plugin.FreePtr = Release;
    plugin.ReallocPtr = Reallocate;
    return plugin;
}

struct ProfileDeleter {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;

bool SameColourant(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
    const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
    return x && y && std::fabs(x->X - y->X) < kSrgbTolerance &&
           std::fabs(x->Y - y->Y) < kSrgbTolerance && std::fabs(x->Z - y->Z) < kSrgbTolerance;
}

bool SameCurve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
    const auto* x = static_cast<const cmsToneCurve*>(cmsReadTag(a, tag));
    const auto* y = static_cast<const cmsToneCurve*>(cmsReadTag(b, tag));
    if (!x || !y) return false;
    for (int i = 0; i <= kCurveProbes; ++i) {
        const auto v = static_cast<cmsFloat32Number>(i) / kCurveProbes;
        if (std::fabs(cmsEvalToneCurveFloat(x, v) - cmsEvalToneCurveFloat(y, v)) > kSrgbTolerance)
            return false;
    }
    return true;
}

// A matrix-and-curves profile with sRGB's colourants and curves, whatever its name.
bool IsSrgb(cmsHPROFILE profile, cmsHPROFILE srgb) {
    if (!cmsIsMatrixShaper(profile)) return false;
    for (const cmsTagSignature tag :
         {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag})
        if (!SameColourant(profile, srgb, tag)) return false;
    for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
        if (!SameCurve(profile, srgb, tag)) return false;
    return true;
}

// The header's colour-space signature, read from the bytes: a profile may hold any value there,
// which no enumeration covers.
constexpr std::size_t kColourSpaceOffset = 16;
std::uint32_t ColourSpace(std::span<const std::uint8_t> icc) {
    if (icc.size() < kColourSpaceOffset + 4) return 0;
    const std::uint8_t* p = icc.data() + kColourSpaceOffset;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void Quiet(cmsContext, cmsUInt32Number, const char*) {}

// The transform from the profile to sRGB in context; null with error none when none is needed.
PictureCause MakeTransform(cmsContext context, std::span<const std::uint8_t> icc,
                           SrgbConversion::Input input, cmsHTRANSFORM& transform) {
    transform = nullptr;
    if (icc.size() > kMaxProfileBytes) return PictureCause::badColorProfile;
    const Profile profile(
        cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!profile) return PictureCause::badColorProfile;
    const Profile srgb(cmsCreate_sRGBProfileTHR(context));
    if (!srgb) return PictureCause::outOfMemory;

    const bool rgb = input == SrgbConversion::Input::rgb;
    if (ColourSpace(icc) != static_cast<std::uint32_t>(rgb ? cmsSigRgbData : cmsSigCmykData) ||
        (rgb && IsSrgb(profile.get(), srgb.get())))
        return PictureCause::none;
    transform = cmsCreateTransformTHR(context, profile.get(), rgb ? TYPE_RGB_8 : TYPE_CMYK_8_REV,
                                      srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    return transform ? PictureCause::none : PictureCause::badColorProfile;
}

}  // namespace

PictureCause SrgbConversion::Create(std::span<const std::uint8_t> icc, Input input,
                                    std::unique_ptr<SrgbConversion>& conversion) {
    conversion.reset();
    t_outOfMemory = false;
    cmsPluginMemHandler plugin = MemoryPlugin();
    cmsContext context = cmsCreateContext(&plugin, nullptr);
    if (!context) return PictureCause::outOfMemory;
    cmsSetLogErrorHandlerTHR(context, Quiet);
    cmsHTRANSFORM transform = nullptr;
    const PictureCause error = MakeTransform(context, icc, input, transform);
    if (!transform) {
        cmsDeleteContext(context);
        return error == PictureCause::badColorProfile && t_outOfMemory ? PictureCause::outOfMemory
                                                                       : error;
    }
    conversion.reset(new SrgbConversion(context, transform));
    return PictureCause::none;
}

SrgbConversion::~SrgbConversion() {
    cmsDeleteTransform(m_transform);
    cmsDeleteContext(static_cast<cmsContext>(m_context));
}

void SrgbConversion::Convert(const std::uint8_t* in, std::uint8_t* rgb, std::size_t pixels) const {
    cmsDoTransform(m_transform, in, rgb, static_cast<cmsUInt32Number>(pixels));
}

}  // namespace quorvel
