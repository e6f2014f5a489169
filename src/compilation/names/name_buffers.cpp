#include "compilation/names/name_buffers.h"

#include <bit>

namespace vorx {
namespace {

static_assert(std::endian::native == std::endian::little);

std::u16string SwapBytes(std::u16string_view text) {
  std::u16string swapped(text);
  for (char16_t& c : swapped) c = std::rotl<uint16_t>(c, 8);
  return swapped;
}

}  // namespace

void CJolietFileSystemNameBuffer::SetText(std::u16string_view text) { swapped_ = SwapBytes(text); }

std::u16string CJolietFileSystemNameBuffer::GetText() const { return SwapBytes(swapped_); }

}  // namespace vorx
