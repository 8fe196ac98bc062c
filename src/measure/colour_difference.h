#pragma once

#include "convert/picture_format.h"

namespace quorvel {

// CIE L*a*b* under the D65 white point.
struct CieLab {
    double L;
    double a;
    double b;
};

// An 8-bit sRGB colour in CIE L*a*b*, through linear sRGB and CIE XYZ (D65).
CieLab SrgbToLab(Rgb8 colour);

// The CIEDE2000 colour difference with the parametric factors kL = kC = kH = 1.
double Ciede2000(const CieLab& first, const CieLab& second);

}  // namespace quorvel
