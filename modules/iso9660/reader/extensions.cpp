/*
 * Converts what the reader knows of an entry or a volume into the extension objects that the file
 * system interface hands out. MakeEntryExtensions builds an entry's list from its node, asking the
 * reader for the hierarchy's kind and the file's extents. MakeDescriptorExtension wraps a volume
 * descriptor, whose texts TextOf decodes by the hierarchy's character set.
 */
#include "modules/iso9660/reader/extensions.h"

#include "contracts/file_system/entry_snapshots.h"
#include "contracts/file_system/rock_ridge_info.h"
#include "modules/fsdriver/entry.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx::iso9660 {
namespace {

// Keeps its own copy of the descriptor, and decodes the texts once on construction, because the
// getters return bare pointers. These stay valid as long as the object lives.
class DescriptorExtension final : public ExtensionImpl<IVorxFSVolumeExtDescriptorTexts> {
  using D = VolumeDescriptor;

 public:
  explicit DescriptorExtension(const VolumeDescriptor& descriptor) : descriptor_(descriptor) {
    for (int i = 0; i < D::kTextCount; ++i) texts_[i] = TextOf(descriptor, D::Text(i));
  }

  uint32_t GetVolumeSpaceSize() const override { return descriptor_.volume_blocks; }
  uint32_t GetLogicalBlockSize() const override { return descriptor_.block_size; }
  FSResult GetCreationTime(VorxFSTime* t) const override { return Date(D::kCreated, t); }
  FSResult GetModificationTime(VorxFSTime* t) const override { return Date(D::kModified, t); }
  FSResult GetExpirationTime(VorxFSTime* t) const override { return Date(D::kExpires, t); }
  FSResult GetEffectiveTime(VorxFSTime* t) const override { return Date(D::kEffective, t); }
  const char16_t* GetVolumeName() const override { return Text(D::kVolumeName); }
  const char16_t* GetSystem() const override { return Text(D::kSystem); }
  const char16_t* GetVolumeSet() const override { return Text(D::kVolumeSet); }
  const char16_t* GetPublisher() const override { return Text(D::kPublisher); }
  const char16_t* GetDataPreparer() const override { return Text(D::kPreparer); }
  const char16_t* GetApplication() const override { return Text(D::kApplication); }
  const char16_t* GetCopyrightFile() const override { return Text(D::kCopyrightFile); }
  const char16_t* GetAbstractFile() const override { return Text(D::kAbstractFile); }
  const char16_t* GetBibliographicFile() const override { return Text(D::kBibliographicFile); }

 private:
  const char16_t* Text(D::Text which) const { return texts_[which].c_str(); }
  FSResult Date(D::Date which, VorxFSTime* time) const {
    return fsdriver::ToFSTime(descriptor_.dates[which], time);
  }

  VolumeDescriptor descriptor_;
  std::array<std::u16string, D::kTextCount> texts_;
};

// Splits a symbolic link's target into typed components. A leading slash becomes a Root component
// of its own; the part ".." gives Parent with an empty text, and "lib" gives Text with "lib".
std::vector<PosixAttributes::LinkComponent> LinkComponents(std::string_view target) {
  using Type = VorxPosixRecord::Type;
  std::vector<PosixAttributes::LinkComponent> components;
  if (target.starts_with('/')) components.push_back({Type::Root});
  for (std::string_view part : SplitLinkTarget(target)) {
    const Type type = part == "." ? Type::Current : part == ".." ? Type::Parent : Type::Text;
    components.push_back({type, std::string(type == Type::Text ? part : "")});
  }
  return components;
}

// The node must have Rock Ridge values, as they are used unchecked. Mode, owner and group start
// from read-only defaults, which stay when the disc records none.
PosixAttributes AttributesOf(const IsoNode& node) {
  const RockRidge& values = *node.rock_ridge;
  PosixAttributes attributes = PosixAttributes::ReadOnly(node.is_folder);
  if (values.attributes) {
    attributes.mode = values.attributes->mode;
    attributes.owner = values.attributes->user;
    attributes.group = values.attributes->group;
  }
  attributes.device = values.device;
  attributes.link = LinkComponents(values.link_target);
  if (!values.name.empty()) attributes.SetName(FromEightBitText(values.name));
  for (int32_t i = 0; i < kPosixTimeCount; ++i) {
    // The index serves both lists, so RockRidge's times and PosixTime must keep the same order. A
    // time that is not recorded is left unset.
    if (values.times[i]) attributes.SetTime(PosixTime{i}, *values.times[i]);
  }
  return attributes;
}

// Empty when the extents cannot be had or the volume's blocks are not whole sectors, since an
// address inside a sector would be rounded down by the division. With 2048-byte sectors, address
// 40960 becomes block 20.
std::vector<VorxUDFDataExtent> PiecesOf(const IsoNode& file, const DirectoryReader& reader) {
  std::vector<fsdriver::Extent> extents;
  if (reader.descriptor().block_size != kSectorSize || !reader.GetExtents(file, extents)) return {};
  std::vector<VorxUDFDataExtent> pieces;
  for (const auto& [address, length] : extents) pieces.push_back({address / kSectorSize, length});
  return pieces;
}

}  // namespace

fsdriver::EntryExtensions MakeEntryExtensions(const IsoNode& node, const DirectoryReader& reader) {
  fsdriver::EntryExtensions list;
  // A node from the reader has at least one section. For a file of several, the interleaving
  // reported here is that of the first.
  const IsoNode::Section& first = node.sections.front();
  list.push_back(MakeVorxPtr<CCloneVorxFSExtCDFS>(node.flags, first.file_unit_size,
                                                  first.interleave_gap, node.volume_number));
  if (reader.descriptor().kind == HierarchyKind::Joliet) {
    list.push_back(MakeVorxPtr<CCloneVorxFSExtJoliet>(node.recorded_name));
  } else {
    // Enhanced hierarchies come here as well. The recorded name is still the identifier, without
    // its version, even when the node shows its Rock Ridge name.
    list.push_back(MakeVorxPtr<CCloneVorxFSExtISO9660>(node.recorded_name));
  }
  if (node.rock_ridge) list.push_back(MakeVorxPtr<CEditableRockRidgeInfo>(AttributesOf(node)));
  // A list is added only for two or more pieces, which come from several sections or from
  // interleaving.
  if (std::vector<VorxUDFDataExtent> pieces = PiecesOf(node, reader); pieces.size() > 1) {
    list.push_back(MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>(std::move(pieces)));
  }
  return list;
}

VorxPtr<IVorxFileSystemVolumeExtension> MakeDescriptorExtension(
    const VolumeDescriptor& descriptor) {
  return MakeVorxPtr<DescriptorExtension>(descriptor);
}

std::u16string TextOf(const VolumeDescriptor& descriptor, VolumeDescriptor::Text which) {
  const std::string& bytes = descriptor.texts[which];
  // Joliet stores its texts as big-endian 16-bit characters, the other hierarchies as single
  // bytes.
  return descriptor.kind == HierarchyKind::Joliet ? FromBigEndianText(bytes)
                                                  : FromEightBitText(bytes);
}

}  // namespace vorx::iso9660
