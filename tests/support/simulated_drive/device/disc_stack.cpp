#include <algorithm>
#include <string>

#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {

void LoadFromStack(DriveState& drive, const DiscFiles& files) {
  DiscStack& stack = drive.stack;
  if (stack.media.empty()) return;
  const std::array<char, DiscStack::kLongestMedium> next = stack.media[0];
  stack.media.erase(stack.media.begin());
  const std::filesystem::path& file = files.image;
  files.Close();  // an open file would follow the disc that is put aside
  const std::filesystem::path stacked =
      file.parent_path() / StackedDiscName(file.filename().string(), ++stack.unloaded);
  std::filesystem::rename(file, stacked);
  // The blank must not show the raw sectors, CD-TEXT or cue sheet of the disc put aside.
  DiscFiles::MoveCompanions(file, stacked);
  files.sectors.Clear();
  drive.disc = MakeDisc(std::string_view(next.data()), 0);
  drive.cache_dirty = false;
  CloseTray(drive);
}

std::string StackedDiscName(const std::string& disc_name, uint32_t n) {
  return disc_name + ".stacked-" + std::to_string(n);
}

}  // namespace vorx::test
