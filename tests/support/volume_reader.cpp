#include "tests/support/volume_reader.h"

#include <algorithm>

#include "contracts/file_system/driver_plugin.h"
#include "platform/unicode.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

// Stops when `visit` answers false. True when all children were listed and visited.
template <typename Visit>
bool ForEachChild(IVorxFileSystemEntry& folder, Visit visit) {
  IVorxFileSystemEntry* child = nullptr;
  FSResult result = folder.GetFirstChild(&child);
  for (; result == FSResult::Ok && child; result = folder.GetNextChild(&child)) {
    if (!visit(*child)) {
      folder.EndChildren(&child);
      return false;
    }
  }
  return result == FSResult::Ok;
}

bool ReadFolder(IVorxFileSystemEntry& folder, const std::string& prefix, FileMap* tree) {
  return ForEachChild(folder, [&](IVorxFileSystemEntry& child) {
    const std::string path = prefix + ToUtf8(child.GetName());
    if (child.IsDirectory()) {
      return tree->emplace(path + "/", "").second && ReadFolder(child, path + "/", tree);
    }
    const std::optional<std::string> content = ReadEntry(child);
    return content && tree->emplace(path, *content).second;
  });
}

}  // namespace

MountedDriver::MountedDriver(std::u16string_view name, IVorxFileSystemBlockAccess& access,
                             int32_t track)
    : module(platform::Module::Load(name)) {
  auto* create = module.Find<driver_plugin::CreateFunction>(driver_plugin::kCreateName);
  if (create) driver.reset(create(&access, track));
  if (driver) volume.reset(driver->GetVolume(0));
}

VorxPtr<IVorxFileSystemEntry> FindEntry(IVorxFileSystemVolume& volume, std::string_view path) {
  VorxPtr<IVorxFileSystemEntry> entry(volume.GetRootEntry());
  while (entry && !path.empty()) {
    const std::string_view name = path.substr(0, path.find('/'));
    path.remove_prefix(std::min(name.size() + 1, path.size()));
    VorxPtr<IVorxFileSystemEntry> found;
    ForEachChild(*entry, [&](IVorxFileSystemEntry& child) {
      if (ToUtf8(child.GetName()) == name) found.reset(child.Clone());
      return !found;
    });
    entry = std::move(found);
  }
  return entry;
}

std::optional<std::string> ReadEntry(IVorxFileSystemEntry& file, uint64_t offset, size_t count) {
  IVorxFileSystemFileHandle* opened = nullptr;
  if (file.OpenFile(&opened) != FSResult::Ok) return std::nullopt;
  const VorxPtr<IVorxFileSystemFileHandle> handle(opened);
  if (handle->Seek(static_cast<int64_t>(offset), FSSeekOrigin::Start) < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(count, file.GetSize() - offset)), '\0');
  if (handle->Read(bytes.data(), bytes.size()) != std::ssize(bytes)) return std::nullopt;
  return bytes;
}

std::optional<FileMap> ReadTree(IVorxFileSystemVolume& volume) {
  const VorxPtr<IVorxFileSystemEntry> root(volume.GetRootEntry());
  FileMap tree;
  return root && ReadFolder(*root, "", &tree) ? std::optional(tree) : std::nullopt;
}

}  // namespace vorx::test
