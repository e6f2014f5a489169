#include "platform/shared_memory.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

class Section final : public SharedMemory {
 public:
  explicit Section(HANDLE mapping) : mapping_(mapping) {}
  ~Section() override {
    if (mapping_) CloseHandle(mapping_);
  }

  // Null on failure.
  auto Map(DWORD access, size_t size) const {
    const auto unmap = [](uint8_t* view) { UnmapViewOfFile(view); };
    void* const view = mapping_ ? MapViewOfFile(mapping_, access, 0, 0, size) : nullptr;
    return std::unique_ptr<uint8_t, decltype(unmap)>(static_cast<uint8_t*>(view));
  }

 private:
  const HANDLE mapping_;
};

}  // namespace

std::unique_ptr<SharedMemory> SharedMemory::Publish(const std::u16string& name,
                                                    std::span<const uint8_t> content) {
  auto section = std::make_unique<Section>(CreateFileMappingW(
      INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, content.size(), AsWide(name)));
  const auto view = section->Map(FILE_MAP_WRITE, content.size());
  if (!view) return nullptr;
  std::ranges::copy(content, view.get());
  return section;
}

std::optional<std::vector<uint8_t>> SharedMemory::Read(const std::u16string& name, size_t size) {
  const Section section(OpenFileMappingW(FILE_MAP_READ, FALSE, AsWide(name)));
  const auto view = section.Map(FILE_MAP_READ, size);
  if (!view) return std::nullopt;
  return std::vector<uint8_t>(view.get(), view.get() + size);
}

}  // namespace vorx::platform
