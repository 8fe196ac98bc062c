#pragma once

#include <cstdint>

#include "doc/decoded_source.h"

namespace quorvel::testing {

// Sets the bound of a picture source's kept decodes for a test and puts back the one before.
class ScopedDecodeLimit {
public:
    explicit ScopedDecodeLimit(std::uint64_t bytes) : m_before(MaxDecodedSourceBytes()) {
        SetMaxDecodedSourceBytes(bytes);
    }
    ~ScopedDecodeLimit() { SetMaxDecodedSourceBytes(m_before); }
    ScopedDecodeLimit(const ScopedDecodeLimit&) = delete;
    ScopedDecodeLimit& operator=(const ScopedDecodeLimit&) = delete;

private:
    std::uint64_t m_before;
};

}  // namespace quorvel::testing
