// Raw CD sectors for the files that cue sheets name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorx::test {

inline constexpr uint32_t kRawMode1Seed = 7;

// `blocks` raw mode 1 sectors, 2352 bytes each, with their headers, EDC and ECC as at blocks 0 and
// on, around the user data RandomBytes(blocks * 2048, kRawMode1Seed). Fewer blocks give the first
// of those of more.
std::string RawMode1(size_t blocks);

}  // namespace vorx::test
