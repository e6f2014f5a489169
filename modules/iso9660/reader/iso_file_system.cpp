/*
 * Finds the ISO 9660 volumes on a medium and presents each as a file system. FindVolumes collects
 * the descriptors and makes one IsoFileSystem for each way of naming the files, so a single disc
 * can yield up to four views of the same data. Each view owns a DirectoryReader that does the
 * reading, and adds the names, properties and extensions. The readers refer to the medium, which
 * must outlive the volumes.
 */
#include "modules/iso9660/reader/iso_file_system.h"

#include <algorithm>

#include "modules/fsdriver/virtual_sessions.h"
#include "modules/iso9660/reader/directory_reader.h"
#include "modules/iso9660/reader/extensions.h"

namespace vorx::iso9660 {
namespace {

// Ends the search on a medium whose descriptors have no terminator.
constexpr uint32_t kMostDescriptors = 64;

// One way to name the files of a hierarchy.
struct NameSpace {
  VorxFSVolumeType type;
  fsdriver::VolumeProperties properties;
};

constexpr NameSpace MakeNameSpace(VorxFSVolumeType type, uint32_t rank, uint32_t name_length) {
  return {type, {rank, name_length, /*file_size_bits=*/43, /*date_accuracy=*/3}};
}

constexpr NameSpace kPrimary = MakeNameSpace(VorxFSVolumeType::ISO9660, 10, 31);
constexpr NameSpace kJoliet = MakeNameSpace(VorxFSVolumeType::Joliet, 20, 64);
// Has the same type as the primary, so GetKind() does not tell the two apart; the properties do.
constexpr NameSpace kEnhanced = MakeNameSpace(VorxFSVolumeType::ISO9660, 25, 207);
constexpr NameSpace kRockRidge = MakeNameSpace(VorxFSVolumeType::RockRidge, 30, 250);

// The cast is unchecked. It holds because MakeRoot and ReadFolder hand out no other kind of node.
const IsoNode& AsIsoNode(const fsdriver::Node& node) { return static_cast<const IsoNode&>(node); }

class IsoFileSystem final : public fsdriver::FileSystem {
 public:
  // `texts` is the descriptor that names the volume.
  IsoFileSystem(DirectoryReader reader, const NameSpace& name_space, VolumeDescriptor texts)
      : reader_(std::move(reader)), name_space_(name_space), texts_(std::move(texts)) {}

  VorxFSVolumeType GetKind() const override { return name_space_.type; }
  std::u16string GetName() const override { return TextOf(texts_, VolumeDescriptor::kVolumeName); }
  fsdriver::VolumeProperties GetProperties() const override { return name_space_.properties; }

  std::unique_ptr<fsdriver::Node> MakeRoot() override { return reader_.MakeRoot(); }

  bool ReadFolder(const fsdriver::Node& folder, fsdriver::NodeList* children) override {
    // Gathered apart, so that a folder that fails halfway leaves the caller's list untouched.
    std::vector<std::unique_ptr<IsoNode>> nodes;
    if (!reader_.Read(AsIsoNode(folder), nodes)) return false;
    for (std::unique_ptr<IsoNode>& node : nodes) {
      // The primary view of a Rock Ridge disc reads the same fields but must keep the identifiers,
      // so the kind is checked too. An entry without a Rock Ridge name falls back to its
      // identifier.
      if (GetKind() == VorxFSVolumeType::RockRidge && node->rock_ridge &&
          !node->rock_ridge->name.empty()) {
        node->name = FromEightBitText(node->rock_ridge->name);
      }
      children->push_back(std::move(node));
    }
    return true;
  }

  bool GetExtents(const fsdriver::Node& file, std::vector<fsdriver::Extent>* extents) override {
    return reader_.GetExtents(AsIsoNode(file), *extents);
  }

  void AddEntryExtensions(const fsdriver::Node& node, fsdriver::EntryExtensions* list) override {
    *list = MakeEntryExtensions(AsIsoNode(node), reader_);
  }

  void AddVolumeExtensions(fsdriver::VolumeExtensions* list) override {
    list->push_back(MakeDescriptorExtension(texts_));
  }

  std::optional<fsdriver::VirtualSessions> GetVirtualSessions() override {
    return fsdriver::ReadVirtualSessions(reader_.medium());
  }

 private:
  DirectoryReader reader_;
  NameSpace name_space_;
  VolumeDescriptor texts_;
};

// The first usable descriptor of each kind.
struct DescriptorSet {
  std::optional<VolumeDescriptor> primary, joliet, enhanced;

  void Add(VolumeDescriptor descriptor) {
    const uint32_t size = descriptor.block_size;
    // Blocks of 2048, 1024 or 512 bytes are accepted. Others are refused before they can take a
    // slot, so a later descriptor of that kind may still fill it.
    if (size != kSectorSize && size != kSectorSize / 2 && size != kSectorSize / 4) return;
    auto& slot = descriptor.kind == HierarchyKind::Primary  ? primary
                 : descriptor.kind == HierarchyKind::Joliet ? joliet
                                                            : enhanced;
    if (!slot) slot = std::move(descriptor);
  }
};

// Reads sector by sector from behind the system area of the track. A failed read ends the search
// but keeps what was found.
DescriptorSet ReadDescriptors(const fsdriver::Medium& medium) {
  DescriptorSet set;
  std::vector<uint8_t> sector(kSectorSize);
  for (uint32_t i = 0; i < kMostDescriptors; ++i) {
    if (!medium.Read(medium.track().start + (kSystemAreaBlocks + i) * kSectorSize, sector)) break;
    // A sector that is no descriptor at all counts as the terminator.
    if (GetDescriptorType(sector).value_or(DescriptorType::Terminator) ==
        DescriptorType::Terminator) {
      break;
    }
    // A descriptor that does not parse is passed over, and the search goes on.
    if (auto descriptor = VolumeDescriptor::Parse(sector)) set.Add(std::move(*descriptor));
  }
  return set;
}

}  // namespace

// Without a primary descriptor there are no volumes, even if the others were found.
fsdriver::FileSystemList FindVolumes(const fsdriver::Medium& medium) {
  const DescriptorSet set = ReadDescriptors(medium);
  fsdriver::FileSystemList volumes;
  const auto add = [&](const DirectoryReader& reader, const NameSpace& name_space,
                       const VolumeDescriptor& texts) {
    volumes.push_back(std::make_unique<IsoFileSystem>(reader, name_space, texts));
  };
  if (!set.primary) return volumes;
  // Made once and copied for two views, since its construction reads the disc to look for Rock
  // Ridge.
  const DirectoryReader primary(medium, *set.primary);
  if (set.enhanced) add({medium, *set.enhanced}, kEnhanced, *set.enhanced);
  add(primary, kPrimary, *set.primary);
  if (set.joliet) add({medium, *set.joliet}, kJoliet, *set.joliet);
  // Rock Ridge has no descriptor, so it takes the texts that the character set harmed least.
  if (primary.has_rock_ridge()) {
    // The enhanced texts come first, then Joliet's, then the primary's, so a disc with primary and
    // Joliet descriptors shows its Joliet volume name here.
    add(primary, kRockRidge, set.enhanced.value_or(set.joliet.value_or(*set.primary)));
  }
  return volumes;
}

}  // namespace vorx::iso9660
