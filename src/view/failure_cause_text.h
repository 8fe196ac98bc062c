#pragma once

#include "framework/exceptions.h"
#include "platform/dib_error.h"

namespace quorvel {

// Why something failed, in the user's language (UTF-8): one sentence for each kind of failure the
// program tells apart, for the line below a failure message.
const char* CauseText(DibError error);
const char* CauseText(CFileException::Cause cause);

}  // namespace quorvel
