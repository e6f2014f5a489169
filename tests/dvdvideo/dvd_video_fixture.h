#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compilation/data/api_iso_compilation.h"
#include "compilation/items/iso_items_tree.h"
#include "contracts/progress.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "tests/support/library_fixture.h"
#include "tests/support/mini_dvd_video.h"

namespace vorx::test {

// Records the phases that a check reports.
class PhaseRecorder : public CProgress {
 public:
  void SetPhase(BurnPhase phase) override { phases.push_back(phase); }
  std::vector<BurnPhase> phases;
};

// A data compilation of the files of a folder on the host, below its root.
class DvdVideoTest : public LibraryTest {
 protected:
  static constexpr uint32_t kDvdVideoFlags =
      VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_UDF | VORX_ISO_DVD_VIDEO;

  void SetUp() override {
    LibraryTest::SetUp();
    compilation_.ApplyIsoFlags(kDvdVideoFlags);
  }

  // Adds FOLDER (relative to folder_) as a folder of the compilation's root, with all below it.
  void AddFolder(const std::string& name) { AddFolder(folder_, name); }
  void AddFolder(const TempFolder& folder, const std::string& name) {
    AddTree(std::filesystem::path(folder.Host(name)), compilation_.GetRootItem());
  }

  CBaseIsoItemInfo* FindInVideoTs(std::u16string_view name) {
    CBaseIsoItemInfo* video_ts =
        CIsoItemsTree::FindChild(u"VIDEO_TS", NameKind::Own, compilation_.GetRootItem());
    return video_ts ? CIsoItemsTree::FindChild(name, NameKind::Own, video_ts) : nullptr;
  }

  static std::string ReadAll(CBaseIsoItemInfo& item) {
    const std::unique_ptr<PFile> content = item.OpenContentFile();
    std::string bytes(item.GetSize(), '\0');
    if (!content || !content->ReadExactly(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
      return {};
    }
    return bytes;
  }

  // The descriptions of the DVD-Video entries added since `mark`.
  static std::vector<std::pair<int32_t, std::string>> DvdEntries(const ErrorMark& mark) {
    std::vector<std::pair<int32_t, std::string>> entries;
    for (const CErrorClone& entry : ERRMyList().GetEntries(mark.position())) {
      if (entry.GetTypeName() == u"DVDREALLOC") {
        entries.emplace_back(entry.GetError(), ToUtf8(GetErrorDescription(entry, false)));
      }
    }
    return entries;
  }

  const TempFolder folder_;
  CAPIIsoCompilation compilation_;

 private:
  void AddTree(const std::filesystem::path& path, CBaseIsoItemInfo* parent) {
    auto item = compilation_.MakeItemFromFile(nullptr);
    item->SetName(FromUtf8(path.filename().string()));
    if (std::filesystem::is_directory(path)) {
      item->AddAttributes(kFileAttributeDirectory);
    } else {
      item->SetSourcePath(FromUtf8(path.string()));
      item->SetSize(std::filesystem::file_size(path));
    }
    CBaseIsoItemInfo* added =
        compilation_.InsertTreeItem(std::move(item), parent, parent->GetLastChild());
    if (!std::filesystem::is_directory(path)) return;
    std::vector<std::filesystem::path> children;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      children.push_back(entry.path());
    }
    std::ranges::sort(children);
    for (const auto& child : children) AddTree(child, added);
  }
};

}  // namespace vorx::test
