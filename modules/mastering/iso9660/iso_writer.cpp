/*
 * Lays out and writes the descriptors, path tables and directories of an ISO 9660 volume, with a
 * second name space beside the primary one when the compilation asks for Joliet or enhanced names.
 * The work takes three steps on one plan, in this order: PlaceDescriptors() reserves the
 * descriptor blocks, PlaceStructures() gives the path tables, directories and boot image theirs,
 * and Write() hands over the bytes that refer to those blocks. The source tree has to last until
 * the plan has encoded the directories, as their hierarchies point into it.
 */
#include "modules/mastering/iso9660/iso_writer.h"

#include <algorithm>
#include <deque>

#include "contracts/compilation/data_compilation.h"
#include "formats/iso9660/el_torito.h"
#include "modules/mastering/iso9660/boot_writer.h"
#include "modules/mastering/iso9660/directory_encoder.h"
#include "modules/mastering/mastering_error.h"
#include "platform/unicode.h"

namespace vorx::iso9660 {
namespace {

using mastering::BlocksFor;
using mastering::ImagePlan;
using mastering::SourceNode;
using mastering::SourceTree;

// A text's position in this list decides which field of the descriptor it fills, so the order must
// match that of VolumeDescriptor's texts.
template <typename Text, typename Encode>
std::array<std::string, VolumeDescriptor::kTextCount> Recorded(const VolumeTexts<Text>& t,
                                                               Encode encode) {
  return {encode(t.volume),         encode(t.system),        encode(t.volume_set),
          encode(t.publisher),      encode(t.data_preparer), encode(t.application),
          encode(t.copyright_file), encode(t.abstract_file), encode(t.bibliographic_file)};
}

// One hierarchy with its descriptor and its path tables.
class Volume {
 public:
  Volume(const SourceTree& tree, const SourceNode& root, const HierarchyOptions& options,
         VolumeDescriptor descriptor)
      : hierarchy_(std::make_shared<Hierarchy>(tree, root, options)),
        descriptor_(std::move(descriptor)) {
    // A supplementary volume starts from a copy of the primary's descriptor, so the kind is set
    // here from the options.
    descriptor_.kind = options.kind;
  }

  void PlacePathTables(ImagePlan& plan) {
    // Only the size matters here: the directories are not placed yet, so the block numbers in this
    // table are not the final ones. Both byte orders take the same room.
    const size_t size = hierarchy_->MakePathTable(ByteOrder::Little).size();
    descriptor_.path_table_size = static_cast<uint32_t>(size);
    descriptor_.little_endian_path_table = plan.Allocate(BlocksFor(size));
    descriptor_.big_endian_path_table = plan.Allocate(BlocksFor(size));
  }

  void PlaceDirectories(ImagePlan& plan) {
    for (Directory* directory : hierarchy_->directories()) {
      directory->block =
          plan.Allocate(BlocksFor(directory->size) + BlocksFor(directory->continuation_size));
    }
  }

  void Write(uint32_t descriptor_block, ImagePlan& plan, uint32_t volume_end) {
    for (const Directory* directory : hierarchy_->directories()) {
      PutDirectory(plan, *directory, hierarchy_);
    }
    // The path tables and the root's record repeat the blocks of the directories, so
    // PlaceDirectories() must have run.
    plan.PutBytes(descriptor_.little_endian_path_table,
                  hierarchy_->MakePathTable(ByteOrder::Little));
    plan.PutBytes(descriptor_.big_endian_path_table, hierarchy_->MakePathTable(ByteOrder::Big));
    descriptor_.root = DescribeDirectory(hierarchy_->root());
    // The volume reaches at least to `volume_end`, even when the plan ends before it.
    descriptor_.volume_blocks = std::max(plan.end_block(), volume_end);
    plan.PutBytes(descriptor_block, descriptor_.Write());
  }

 private:
  std::shared_ptr<Hierarchy> hierarchy_;  // shared with the plan
  VolumeDescriptor descriptor_;
};

}  // namespace

class IsoWriter::Session {
 public:
  Session(CISO9660Compilation& compilation, SourceTree& tree, const SourceNode& root)
      : compilation_(compilation),
        tree_(tree),
        root_(root),
        is_bootable_(compilation.GetBootEntry().has_value()) {
    VolumeDescriptorInfo info;
    compilation.FillVolumeDescriptor(info);
    VolumeDescriptor descriptor;
    descriptor.texts = Recorded(info.texts, std::identity());
    descriptor.dates = {info.creation, info.modification, info.expiration, info.effective};
    descriptor.is_xa = compilation.IsMode2();
    // The primary volume must be the first, as Write() takes the front for it and the back for the
    // supplementary one.
    volumes_.emplace_back(tree, root,
                          HierarchyOptions{
                              .is_xa = descriptor.is_xa,
                              .rock_ridge = compilation.IsRockRidge(),
                              .add_versions = !compilation.OmitsIsoVersionExtension(),
                              .allow_deep_folders = compilation.IsDeeperThan8(),
                              .allow_long_paths = compilation.IsMoreThan255Chars(),
                          },
                          descriptor);
    AddSupplementaryVolume(descriptor);
  }

  void PlaceDescriptors(ImagePlan& plan) {
    first_descriptor_ = plan.first_block() + kSystemAreaBlocks;
    plan.SkipTo(uint64_t{plan.first_block()} + kSystemAreaBlocks);
    // One block for each descriptor and one for the terminator: a bootable image with Joliet needs
    // 1 + 2 + 1 = 4. If the allocation starts anywhere else, the required place is occupied.
    if (plan.Allocate(is_bootable_ + volumes_.size() + 1) != first_descriptor_) {
      throw mastering::MasteringError("A fixed file lies where the volume descriptors belong.");
    }
  }

  void PlaceStructures(ImagePlan& plan) {
    for (Volume& volume : volumes_) volume.PlacePathTables(plan);
    for (Volume& volume : volumes_) volume.PlaceDirectories(plan);
    if (is_bootable_) catalog_block_ = PlaceBootImage(compilation_, tree_, root_, plan);
  }

  void Write(ImagePlan& plan, uint32_t volume_end) {
    // Counts through the reserved blocks. With boot and Joliet, the primary descriptor is at
    // first_descriptor_, the boot record at + 1, the Joliet one at + 2 and the terminator at + 3.
    uint32_t block = first_descriptor_;
    volumes_.front().Write(block++, plan, volume_end);
    // Firmware looks for the boot record nowhere but directly behind the primary descriptor.
    if (is_bootable_) plan.PutBytes(block++, MakeBootRecord(catalog_block_));
    if (volumes_.size() > 1) volumes_.back().Write(block++, plan, volume_end);
    plan.PutBytes(block, MakeDescriptor(DescriptorType::Terminator));
  }

 private:
  void AddSupplementaryVolume(VolumeDescriptor descriptor) {
    const SupplementaryDescriptorInfo info = compilation_.GetSupplementaryDescriptorInfo();
    if (!info.joliet && !info.enhanced) return;
    // Enhanced names win when both are asked for, so there are at most two volumes.
    const HierarchyKind kind = info.enhanced ? HierarchyKind::Enhanced : HierarchyKind::Joliet;
    descriptor.texts = Recorded(info.texts, info.enhanced ? ToUtf8 : ToBigEndianText);
    // Rock Ridge stays off and deep folders are allowed by default, so this name space keeps them
    // where they are.
    volumes_.emplace_back(tree_, root_, HierarchyOptions{.kind = kind, .is_xa = descriptor.is_xa},
                          descriptor);
  }

  CISO9660Compilation& compilation_;
  SourceTree& tree_;
  const SourceNode& root_;
  bool is_bootable_;
  std::deque<Volume> volumes_;
  uint32_t first_descriptor_ = 0;
  uint32_t catalog_block_ = 0;
};

IsoWriter::IsoWriter(CISO9660Compilation& compilation, SourceTree& tree, const SourceNode& root)
    : session_(std::make_unique<Session>(compilation, tree, root)) {}

// Defined here because destroying the session needs its complete type.
IsoWriter::~IsoWriter() = default;

void IsoWriter::PlaceDescriptors(ImagePlan& plan) { session_->PlaceDescriptors(plan); }
void IsoWriter::PlaceStructures(ImagePlan& plan) { session_->PlaceStructures(plan); }
void IsoWriter::Write(ImagePlan& plan, uint32_t volume_end) { session_->Write(plan, volume_end); }

}  // namespace vorx::iso9660
