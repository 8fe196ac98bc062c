#pragma once

#include <memory>

#include "convert/conversion_settings.h"
#include "convert/row_reducer.h"

namespace quorvel {

// The reducer of a dithering choice. With diffusion off there is no dithering whatever the
// choice: the plain reduction, as with `none`. Linear light changes the diffusing and ordered
// kinds only.
std::unique_ptr<RowReducer> MakeRowReducer(Dithering dithering, bool linearLight, bool diffusion);

}  // namespace quorvel
