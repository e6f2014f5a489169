#include <algorithm>

#include "formats/cd/cd_text.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// The input is packs, 18 bytes each; its first 96 bytes also stand for a block of R to W.
int ParseInput(ByteView input) {
  const std::vector<cd::CdTextPack> packs = cd::ParsePacks(input);
  int parsed = 0;
  for (const cd::CdTextPack& pack : packs) {
    parsed += cd::CdTextPack::Parse(pack.Write()).has_value();
  }
  for (size_t at = 0; at + cd::SizeInformation::kPackCount <= packs.size(); ++at) {
    const auto size =
        cd::SizeInformation::Parse(std::span(packs).subspan(at, cd::SizeInformation::kPackCount));
    if (size) size->Write(packs[at].block, packs[at].sequence, packs[at].double_byte);
  }
  if (input.size() >= cd::kRwBlockSize) {
    cd::RwBlock rw{};
    std::copy_n(input.data(), rw.size(), rw.begin());
    for (uint8_t& symbol : rw) symbol &= cd::kRwMask;
    if (cd::PacksToRw(cd::RwToPacks(rw)) != rw) __builtin_trap();
  }
  return parsed;
}

}  // namespace vorx::test
