#include "modules/mastering/iso9660/boot_writer.h"

#include <algorithm>
#include <optional>

#include "formats/fat/boot_sector.h"
#include "formats/iso9660/el_torito.h"
#include "formats/iso9660/volume_descriptor.h"
#include "modules/mastering/fat/fat_writer.h"
#include "modules/mastering/fat/planned_image.h"
#include "modules/mastering/mastering_error.h"

namespace vorx::iso9660 {
namespace {

using mastering::ImagePlan;
using mastering::MasteringError;
using mastering::SourceNode;

// The compilation owns the file, and every pass over the disc reads it anew.
class BootImage final : public mastering::Content {
 public:
  explicit BootImage(PFile& file) : file_(file) {}

  std::shared_ptr<PFile> Open() const override {
    // A generated image cannot seek, but starts again after it was closed.
    if (file_.Seek(SeekOrigin::Start, 0) != kFileOk) file_.Close();
    return {&file_, [](PFile*) {}};
  }
  std::u16string Describe() const override { return u"the boot image"; }

 private:
  PFile& file_;
};

constexpr uint32_t kFirstSectorSize = 512;  // also the unit of an entry's sector count
constexpr uint8_t kNoEmulation = 0;

// The first sector of a planned image, which its boot sector fills.
std::vector<uint8_t> FirstSectorOf(const ImagePlan& image) {
  for (const ImagePlan::Run& run : image.runs()) {
    if (run.block == image.first_block() && run.bytes()) {
      return {run.bytes(), run.bytes() + std::min<uint64_t>(run.size, kFirstSectorSize)};
    }
  }
  return {};
}

// The files of the image are read from it, so the disc's other file system points into it.
void PointIntoImage(SourceNode& root, uint32_t image_block) {
  for (std::vector<SourceNode*> pending = {&root}; !pending.empty();) {
    SourceNode& node = *pending.back();
    pending.pop_back();
    pending.insert(pending.end(), node.children.begin(), node.children.end());
    if (node.is_folder()) continue;
    node.placement = mastering::Placement::Elsewhere;
    node.start_block += image_block;
  }
}

// Only an emulated hard disk or an image without emulation needs to be looked into; the content
// reads the image again from its start. A generated image that was planned here is not read, so
// that it is made once.
std::vector<uint8_t> FirstSectorFor(ByteView entries, PFile& image,
                                    std::optional<std::vector<uint8_t>> planned) {
  const auto initial = SectionEntry::Parse(entries.Sub(kBootEntrySize, kBootEntrySize));
  if (!initial || (initial->media_type != SectionEntry::kHardDiskEmulation &&
                   initial->media_type != kNoEmulation)) {
    return {};
  }
  if (planned) return std::move(*planned);
  std::vector<uint8_t> sector(kFirstSectorSize);
  uint32_t read = 0;
  if (image.Seek(SeekOrigin::Start, 0) != kFileOk) image.Close();
  if (image.Read(sector.data(), kFirstSectorSize, &read) != kFileOk) read = 0;
  sector.resize(read);
  return sector;
}

// A FAT image without emulation is for EFI, whose firmware mounts as many sectors as the entry
// names: they must cover the whole image, whatever the caller asked to load.
std::vector<uint8_t> CoverFatImage(std::vector<uint8_t> catalog, ByteView first_sector,
                                   int64_t size) {
  std::optional<BootCatalog> parsed = BootCatalog::Parse(catalog);
  if (!parsed || parsed->initial.media_type != kNoEmulation ||
      !fat::BootSector::Parse(first_sector)) {
    return catalog;
  }
  const int64_t sectors = (size + kFirstSectorSize - 1) / kFirstSectorSize;
  parsed->initial.sector_count = static_cast<uint16_t>(std::min<int64_t>(sectors, UINT16_MAX));
  const auto bytes = parsed->Write();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

uint32_t PlaceBootImage(CISO9660Compilation& compilation, mastering::SourceTree& tree,
                        const SourceNode& root, ImagePlan& plan) {
  const std::optional<BootEntry> entries = compilation.GetBootEntry();
  PFile* image = compilation.GetBootImageFile();
  // A shared FAT image holds the same items with the same options as this disc, so it is planned
  // here, which places its files, and streamed from that plan rather than laid out once more.
  std::unique_ptr<fat::PlannedImage> shared;
  if (entries && image && compilation.UsesSharedFatBootImage()) {
    shared = std::make_unique<fat::PlannedImage>(
        fat::PlanImage(tree.nodes()[root.index], fat::BootImageOptions(compilation)));
  }
  const int64_t size = !entries || !image ? -1
                       : shared           ? static_cast<int64_t>(shared->size())
                                          : image->GetLength();
  if (size <= 0) throw MasteringError("The boot image is missing or empty.");

  const uint32_t catalog_block = plan.Allocate(1);
  const uint32_t image_block = plan.Allocate(mastering::BlocksFor(size));
  IBootInfoTable* loader = compilation.GetIsolinuxBootFile();
  if (loader && !loader->PatchBootInfoTable(plan.first_block() + kSystemAreaBlocks, image_block)) {
    throw MasteringError("The boot loader cannot be told its place on the disc.");
  }
  std::optional<std::vector<uint8_t>> planned_first_sector;
  if (shared) {
    PointIntoImage(tree.nodes()[root.index], image_block);
    planned_first_sector = FirstSectorOf(shared->plan());
  }
  const std::vector<uint8_t> first_sector =
      FirstSectorFor(*entries, *image, std::move(planned_first_sector));
  plan.PutBytes(catalog_block, CoverFatImage(MakeBootCatalog(*entries, image_block, first_sector),
                                             first_sector, size));
  plan.PutContent(
      image_block, size,
      shared ? plan.Keep(std::move(shared)) : plan.Keep(std::make_unique<BootImage>(*image)));
  return catalog_block;
}

}  // namespace vorx::iso9660
