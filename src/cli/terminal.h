#pragma once

namespace quorvel::cli {

// Whether standard error goes to a terminal, where a progress line can be rewritten in place.
bool StandardErrorIsTerminal();

}  // namespace quorvel::cli
