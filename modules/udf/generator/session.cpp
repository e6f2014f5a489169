#include "modules/udf/generator/session.h"

#include <algorithm>

#include "formats/iso9660/session_table.h"
#include "modules/mastering/iso9660/iso_writer.h"
#include "modules/mastering/iso9660/virtual_session.h"
#include "modules/mastering/mastering_error.h"
#include "modules/udf/generator/compilation_reader.h"
#include "modules/udf/generator/region_content.h"

namespace vorx::udf {
namespace {

using mastering::ImagePlan;
using mastering::MasteringError;
using mastering::Placement;
using mastering::SourceNode;
using mastering::SourceTree;

// What the regions are made from, for as long as the plan lives.
struct Volume {
  FileTree tree;
  std::optional<VolumeWriter> writer;
};

// Such a file's data lie elsewhere, which spares asking the items of all others.
bool IsLinked(const SourceNode& node) {
  return node.placement == Placement::Elsewhere && node.file &&
         node.file->GetEntryKind() == EntryKind::Linked;
}

class Session {
 public:
  Session(CUDFCompilation& compilation, SourceTree& sources, uint32_t first_block,
          bool is_virtual_session)
      : compilation_(compilation),
        options_(ReadOptions(compilation)),
        sources_(sources),
        root_(sources.AddTree(compilation.GetRootItem())),
        plan_(first_block),
        has_linked_files_(std::ranges::any_of(sources.nodes(), IsLinked)),
        // Such an image does not know where a further session could begin.
        is_virtual_session_(is_virtual_session && !has_linked_files_) {}

  ImagePlan LayOut() && {
    if (is_virtual_session_) CheckVirtualSession();
    for (SourceNode& node : sources_.nodes()) TakeOutEmbeddedData(node);
    volume_->tree = ReadFileTree(sources_);
    sources_.ReserveFixedFiles(plan_);
    const uint32_t iso_descriptors = PlaceIsoDescriptors();
    PlaceHead(iso_descriptors);
    if (iso_) iso_->PlaceStructures(plan_);
    sources_.PlaceFiles(compilation_, plan_);
    RecordPlaces();
    PlaceTail();
    if (iso_) iso_->Write(plan_, static_cast<uint32_t>(layout().end));
    if (is_virtual_session_) iso9660::WriteSessionHead(compilation_, plan_);
    return std::move(plan_);
  }

 private:
  const VolumeLayout& layout() const { return volume_->writer->layout(); }

  // A later session is seen only through the anchor that the first one recorded.
  void CheckVirtualSession() const {
    if (options_.partition == PartitionKind::Virtual) {
      throw MasteringError("A virtual partition cannot have sessions on an overwritable disc.");
    }
    if (plan_.first_block() > 0 &&
        !(compilation_.GetChunkItem() && compilation_.GetImportedUDFStartBlock())) {
      throw MasteringError(
          "UDF can continue an overwritable disc only from an imported UDF session.");
    }
  }

  // El Torito hangs on the ISO 9660 descriptors, so a bootable disc has them in any case. Their
  // root is then empty, unless the boot loader reads its files through it.
  uint32_t PlaceIsoDescriptors() {
    const bool lists_files = compilation_.IsBridge() || compilation_.GetIsolinuxBootFile();
    if (!lists_files && !compilation_.GetBootEntry()) return 0;
    iso_.emplace(compilation_, sources_, lists_files ? root_ : MakeEmptyRoot());
    iso_->PlaceDescriptors(plan_);
    return plan_.cursor() - plan_.first_block() - recognition::kFirstBlock;
  }

  const SourceNode& MakeEmptyRoot() {
    auto root = std::make_unique<SourceNode>();
    root->item = root_.item;
    return static_cast<const SourceNode&>(plan_.Keep(std::move(root)));
  }

  // The volume's descriptors have their places; the file structure makes way for fixed files.
  void PlaceHead(uint32_t iso_descriptors) {
    SessionPlace place{plan_.first_block(), iso_descriptors, FindPartitionStart()};
    if (is_virtual_session_) place.spare_distance = iso9660::kSpareDescriptorsDistance;
    volume_->writer.emplace(options_, place, volume_->tree);
    if (options_.partition == PartitionKind::Sparable &&
        layout().partition.first != layout().first_data) {
      throw MasteringError("A sparable partition cannot hold the files of an earlier session.");
    }
    if (!Reserve({layout().recognition.first, layout().first_data - layout().recognition.first})) {
      throw MasteringError("A file is fixed among the descriptors of the UDF volume.");
    }
    plan_.SkipTo(layout().first_data);
    if (Reserve(layout().head)) return;
    place.earliest_head = plan_.end_block();
    volume_->writer.emplace(options_, place, volume_->tree);
    if (!Reserve(layout().head)) throw MasteringError("The UDF file structure has no room.");
  }

  bool Reserve(BlockRun run) {
    return run.first <= UINT32_MAX && plan_.Reserve(static_cast<uint32_t>(run.first), run.count);
  }

  // That of the earlier session, unless a file lies before even that.
  std::optional<uint32_t> FindPartitionStart() const {
    std::optional<uint32_t> start;
    if (plan_.first_block() > 0) start = compilation_.GetImportedUDFStartBlock();
    for (size_t index = 0; index < volume_->tree.size(); ++index) {
      const SourceNode& node = sources_.nodes()[index];
      if (node.placement != Placement::Elsewhere) continue;
      for (const DataRun& run : ReadRuns(node)) {
        if (!run.is_hole) start = std::min(run.block, start.value_or(run.block));
      }
    }
    return start;
  }

  void RecordPlaces() {
    for (size_t index = 0; index < volume_->tree.size(); ++index) {
      const SourceNode& node = sources_.nodes()[index];
      if (node.is_folder() || node.file->GetEntryKind() == EntryKind::Imported) continue;
      for (const DataRun& run : ReadRuns(node)) {
        if (!run.is_hole) data_end_ = std::max(data_end_, run.block + BlocksFor(run.bytes));
      }
      if (node.fragments().empty()) RecordExtent(node);
    }
  }

  void RecordExtent(const SourceNode& file) const {
    IVorxFSExtUDFFileDataExtents* extents = file.item->EnsureDataExtentsExtension();
    if (!extents) return;
    for (uint32_t left = extents->GetExtentCount(); left > 0; --left) {
      extents->RemoveExtent(left - 1);
    }
    const VorxUDFDataExtent extent{file.start_block, file.size};
    if (file.size > 0) extents->AddExtent(&extent);
    extents->SetFileEntryBlock(volume_->writer->files().GetEntryBlock(file.index));
  }

  void PlaceTail() {
    TailPlace place{plan_.end_block()};
    if (has_linked_files_ || data_end_ > place.first_free) place.data_end = data_end_;
    if (place.data_end && options_.partition == PartitionKind::Virtual) {
      throw MasteringError("A virtual partition cannot hold files that are written separately.");
    }
    std::vector<Region> regions = volume_->writer->Finish(place);
    if (layout().end > UINT32_MAX) throw MasteringError("The UDF volume is too large for a disc.");
    plan_.SkipTo(layout().recorded_end);
    for (Region& region : regions) PutRegion(plan_, std::move(region), volume_);
  }

  CUDFCompilation& compilation_;
  const VolumeOptions options_;
  SourceTree& sources_;
  const SourceNode& root_;
  ImagePlan plan_;
  const bool has_linked_files_;
  const bool is_virtual_session_;
  std::optional<iso9660::IsoWriter> iso_;
  const std::shared_ptr<Volume> volume_ = std::make_shared<Volume>();
  // Of all files but the imported ones, which a first layout at block 0 finds behind itself.
  uint64_t data_end_ = 0;
};

}  // namespace

ImagePlan LayOutSession(CUDFCompilation& compilation, SourceTree& sources, uint32_t first_block,
                        bool is_virtual_session) {
  return Session(compilation, sources, first_block, is_virtual_session).LayOut();
}

}  // namespace vorx::udf
