#pragma once

#include "platform/failure.h"

namespace quorvel::testing {

// A decoder's value, or its null with *why set to the picture's cause (none when it decoded):
// the form that the decoder tests compare.
template <class T>
T DecoderValue(Result<T> result, PictureCause* why = nullptr) {
    if (why) *why = result ? PictureCause::none : result.failure().picture;
    return result ? std::move(result.value()) : T{};
}

}  // namespace quorvel::testing
