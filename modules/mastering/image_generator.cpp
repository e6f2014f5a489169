/*
 * Carries a file-system track from the compilation to the data that is written. Init() takes the
 * compilation, Begin() chooses the track's mode and lays the session out at block 0, and
 * Configure() and SetTarget() lay it out anew when the run-out, the session's start or the
 * capacity of layer 0 changes. Every layout goes through LayOutAt(), which seals the plan and
 * hands it to the Track, whose Open() and Read() stream it. Mastering errors and lack of memory
 * end in Reporting() as an error entry and a false result.
 */
#include "modules/mastering/image_generator.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "formats/cd/sector_codec.h"
#include "modules/mastering/image_stream.h"
#include "modules/mastering/mastering_error.h"
#include "platform/unicode.h"
#include "support/errors/text_error.h"

namespace vorx::mastering {
namespace {

// Exceptions of other types pass through.
template <typename Action>
bool Reporting(Action action) {
  try {
    action();
    return true;
  } catch (const MasteringError& error) {
    AddVisibleError(FromUtf8(error.what()));
  } catch (const std::bad_alloc&) {
    AddVisibleError(u"There is not enough memory to make the file system.");
  }
  return false;
}

}  // namespace

// The tree is declared before the plan and so destroyed after it, since the plan's contents refer
// to its nodes.
struct Layout {
  uint32_t session_start = 0;
  SourceTree tree;
  ImagePlan plan;
};

namespace {

// Records that point at blocks which the disc does not have yet would make a disc of garbage.
void CheckImportedFiles(const Layout& layout) {
  for (const SourceNode& node : layout.tree.nodes()) {
    if (node.placement != Placement::Elsewhere ||
        node.file->GetEntryKind() != EntryKind::Imported) {
      continue;
    }
    for (const Extent& extent : node.Pieces()) {
      // An extent may end exactly where the session begins: 100 blocks from block 900 pass for a
      // session at 1000.
      if (extent.form == Extent::Form::Blocks &&
          extent.block + BlocksFor(extent.size) > layout.session_start) {
        node.Refuse("was imported from a session that is not on this disc.");
      }
    }
  }
}

// Where layer 1 may begin: layer 0 holds at most its capacity, and layer 1, whose track runs
// back outwards from where layer 0 ends, no more than layer 0 then holds.
struct BreakWindow {
  uint32_t lowest = 0;
  uint32_t highest = 0;
};

// With 3000 blocks and a capacity of 2000, layer 1 may begin from 1500, half of the whole, to
// 2000. With 4100 blocks the lowest place would be 2100, so there is no window. Nor is there one
// when everything fits on layer 0. The inner minimum keeps the unsigned difference from wrapping.
std::optional<BreakWindow> WindowFor(uint32_t end_block, uint32_t layer0_blocks) {
  const uint32_t lowest =
      std::max(end_block - std::min(end_block, layer0_blocks), end_block / 2 + end_block % 2);
  if (end_block <= layer0_blocks || lowest > layer0_blocks) return std::nullopt;
  return BreakWindow{lowest, layer0_blocks};
}

bool IsDvdVideo(CISO9660Compilation& compilation) {
  return compilation.IsKindOf(ItemKind::UdfCompilation) &&
         static_cast<CUDFCompilation&>(compilation).GetContentType() == ContentType::DvdVideo;
}

// The CD track that a Video CD's MPEG tracks follow holds CD-ROM XA sectors whose sub-headers
// mark the end of each file and structure.
constexpr TRACKMODE kXaSectors = TRM_DATA_MODE2_2336;
constexpr uint8_t kFirstLaterTrack = 2;
// A data track written track-at-once ends in blocks that cannot be read (Orange Book, part II).
constexpr uint32_t kTrackAtOnceRunOut = 2;

// Sorted, because ReadXaSectors() searches the list by bisection. A run of 4097 bytes at block 10
// covers three blocks of 2048 and gives 12; an empty run has no last block and is skipped.
std::vector<uint32_t> LastBlocksOfRuns(const ImagePlan& plan) {
  std::vector<uint32_t> last;
  for (const ImagePlan::Run& run : plan.runs()) {
    const uint64_t blocks = BlocksFor(run.size, plan.block_size());
    if (blocks > 0) last.push_back(static_cast<uint32_t>(run.block + blocks - 1));
  }
  std::ranges::sort(last);
  return last;
}

}  // namespace

class ImageGenerator::Track final : public CTransferItem {
 public:
  explicit Track(TRACKMODE mode) : mode_(mode) {}

  void SetNext(CTransferItem* next) { next_ = next; }

  bool IsLaidOutAt(uint32_t block) const { return layout_ && layout_->session_start == block; }
  uint32_t session_start() const { return layout_ ? layout_->session_start : 0; }
  void SetBoundToDisc() { is_bound_to_disc_ = true; }

  void SetLayout(std::unique_ptr<Layout> layout) {
    // A stream that is open on the old plan must be gone before that plan is destroyed.
    Close();
    layout_ = std::move(layout);
    const uint64_t size =
        layout_ ? uint64_t{layout_->plan.block_count()} * layout_->plan.block_size() : 0;
    SetTrackInfo(TrackProperties::Of(mode_, static_cast<uint32_t>(BlocksFor(size))));
    record_ends_ =
        layout_ && mode_ == kXaSectors ? LastBlocksOfRuns(layout_->plan) : std::vector<uint32_t>();
  }

  bool Open() override {
    Close();
    return Reporting([&] {
      if (!layout_) throw MasteringError("The file system could not be laid out.");
      // Only once the disc is known: the layout that Begin() makes at block 0 would have every
      // imported block refused.
      if (is_bound_to_disc_) CheckImportedFiles(*layout_);
      TrackProperties track;
      GetTrackInfo(track);
      // Counts in the track's own sectors, which for XA are 2336 bytes long although the plan
      // supplies 2048 for each.
      left_ = SumIndexLengthsAfterIndex0(track) * track.block_size;
      next_block_ = layout_->plan.first_block();
      stream_.emplace(layout_->plan);
    });
  }

  bool Read(void* buffer, uint32_t size, uint32_t* read) override {
    *read = 0;
    const bool was_read = Reporting([&] {
      if (!stream_) throw MasteringError("The file system's track is not open.");
      if (mode_ == kXaSectors) {
        ReadXaSectors(static_cast<uint8_t*>(buffer), size, read);
        return;
      }
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(size, left_));
      stream_->Read(std::span(static_cast<uint8_t*>(buffer), count));
      left_ -= count;
      *read = count;
    });
    // After a failure the stream's place is uncertain, so it is closed and later reads fail until
    // the next Open().
    if (!was_read) Close();
    return was_read;
  }

  void Close() override { stream_.reset(); }

  std::u16string_view GetName() const override { return u"Data track"; }
  CTransferItem* GetNextItem() override { return next_; }
  TRACKMODE GetSourceTrackMode() override { return mode_; }

  bool WantsCaching() override {
    return layout_ && std::ranges::any_of(layout_->tree.nodes(), [](const SourceNode& node) {
             return node.file && node.file->WantsCaching();
           });
  }

 private:
  // Whole sectors only.
  void ReadXaSectors(uint8_t* out, uint32_t size, uint32_t* read) {
    // A request for 5000 bytes gives two sectors, 4672 bytes, made from 4096 bytes of the plan.
    const uint64_t sectors = std::min<uint64_t>(size, left_) / cd::kMode2SectorSize;
    user_data_.resize(sectors * kBlockSize);
    stream_->Read(user_data_);
    for (uint64_t i = 0; i < sectors; ++i, ++next_block_) {
      // Both sides count in the plan's block numbers, as next_block_ starts at its first block.
      const bool ends_record = std::ranges::binary_search(record_ends_, next_block_);
      cd::Convert2kToMode2Form1With2336(
          cd::SectorUserData(user_data_.data() + i * kBlockSize, kBlockSize),
          ends_record ? cd::kLastDataSubheader : cd::kDataSubheader,
          std::span<uint8_t, cd::kMode2SectorSize>(out + i * cd::kMode2SectorSize,
                                                   cd::kMode2SectorSize));
    }
    left_ -= sectors * cd::kMode2SectorSize;
    *read = static_cast<uint32_t>(sectors * cd::kMode2SectorSize);
  }

  TRACKMODE mode_;
  bool is_bound_to_disc_ = false;
  std::unique_ptr<Layout> layout_;
  std::optional<ImageStream> stream_;
  uint64_t left_ = 0;
  CTransferItem* next_ = nullptr;
  std::vector<uint32_t> record_ends_;  // of XA sectors: the last block of each run, in order
  std::vector<uint8_t> user_data_;
  uint32_t next_block_ = 0;
};

ImageGenerator::ImageGenerator() = default;
ImageGenerator::~ImageGenerator() = default;

bool ImageGenerator::Init(CProgress*, CCompilation& compilation,
                          const CTransferSettings& settings) {
  // Drops what an earlier run left. The copy index survives, so that one set before Init() takes
  // effect below.
  End();
  if (!compilation.GetIsoCompilation() || compilation.GetTrackCompilation()) {
    AddVisibleError(u"This generator writes only discs that consist of one file-system track.");
    return false;
  }
  whole_ = &compilation;
  compilation_ = compilation.GetIsoCompilation();
  settings_ = &settings;
  // The discs of a backup differ, and each copy is laid out for its own.
  if (copy_index_) compilation.SelectCopy(*copy_index_);
  return true;
}

bool ImageGenerator::Begin() {
  if (!compilation_) return false;
  // Found before the mode is chosen, since tracks behind the data track force XA sectors.
  if (!Reporting([&] { later_ = LaterTracks::Of(*whole_, kFirstLaterTrack); })) return false;
  TRACKMODE mode = WritesMode2(*compilation_) ? TRM_DATA_MODE2_FORM1_NOSUB : TRM_DATA_MODE1;
  if (later_) mode = kXaSectors;
  track_ = std::make_unique<Track>(mode);
  track_->SetTrackNumber(1);
  if (later_) track_->SetNext(later_->first());
  // Block 0 is provisional; SetTarget() moves the session to where the disc has room.
  if (!LayOutAt(0)) track_.reset();
  return track_ != nullptr;
}

bool ImageGenerator::Configure(WriteMode& mode, bool /*keep_sessions*/, bool /*dao_possible*/) {
  if (!later_ || !track_) return true;
  const uint32_t run_out = mode == WriteMode::TrackAtOnce ? kTrackAtOnceRunOut : 0;
  // A changed run-out shifts the later tracks and the files that lie in them, so the data track's
  // records must be planned again. Without a change the layout is kept.
  if (run_out == run_out_) return true;
  run_out_ = run_out;
  return LayOutAt(track_->session_start());
}

bool ImageGenerator::SetTarget(const TargetDisc& target) {
  if (!track_) return false;
  // Set even when the layout is kept, so that Open() checks the imported files against it.
  track_->SetBoundToDisc();
  if (track_->IsLaidOutAt(target.session_start) && target.layer0_blocks == layer0_blocks_) {
    return true;
  }
  // Stored first, because LayOutAt() reads it to place the layer break.
  layer0_blocks_ = target.layer0_blocks;
  return LayOutAt(target.session_start);
}

std::optional<PacketWriteInfo> ImageGenerator::GetPacketWriteInfo() {
  if (layer_break_ == 0) return std::nullopt;
  return PacketWriteInfo{.layer_break = layer_break_};
}

CTransferItem* ImageGenerator::GetFirstItem() { return track_.get(); }

void ImageGenerator::End() {
  // Must come before compilation_ is cleared, through which it finds the files.
  ReleaseLayerBreakPatches();
  track_.reset();
  later_.reset();
  run_out_ = 0;
  layer0_blocks_ = 0;
  layer_break_ = 0;
  whole_ = nullptr;
  compilation_ = nullptr;
  settings_ = nullptr;
}

uint32_t ImageGenerator::PlaceLaterTracks(SourceTree& tree, const ImagePlan& plan) {
  return later_ ? later_->Place(plan.end_block(), run_out_, tree) : 0;
}

bool ImageGenerator::WritesMode2(CISO9660Compilation& compilation) {
  return compilation.IsMode2() && !compilation.IsUDFOnly();
}

bool ImageGenerator::LayOutAt(uint32_t first_block) {
  // The old layout goes before the patches that its files may rely on. If the new one fails, the
  // track is left without a layout and Open() reports that, instead of writing an outdated one.
  track_->SetLayout(nullptr);
  ReleaseLayerBreakPatches();
  layer_break_ = 0;
  return Reporting([&] {
    std::unique_ptr<Layout> layout = MakeLayout(first_block);
    if (layer0_blocks_ > 0 && IsDvdVideo(*compilation_)) PlaceVideoLayerBreak(layout);
    // Sealed only now, because placing the break may replace the whole layout.
    layout->plan.Seal();
    track_->SetLayout(std::move(layout));
  });
}

std::unique_ptr<Layout> ImageGenerator::MakeLayout(uint32_t first_block) {
  auto layout = std::make_unique<Layout>();
  layout->session_start = first_block;
  layout->plan = LayOut(*compilation_, layout->tree, first_block);
  return layout;
}

void ImageGenerator::PlaceVideoLayerBreak(std::unique_ptr<Layout>& layout) {
  const std::optional<BreakWindow> window = WindowFor(layout->plan.end_block(), layer0_blocks_);
  if (!window) return;
  std::optional<LayerBreakPlace> place;
  // The first file in the compilation's order that offers a place decides.
  for (CFileItem* file = compilation_->GetFirstOrderedFile(); file && !place;
       file = file->GetNextListed()) {
    place = file->PlaceLayerBreak(window->lowest, window->highest);
  }
  if (!place) return;
  if (place->patched) {
    // The patched files are longer: the break holds for their layout only, if it still fits.
    layout = MakeLayout(layout->session_start);
    const std::optional<BreakWindow> grown = WindowFor(layout->plan.end_block(), layer0_blocks_);
    if (!grown || place->block < grown->lowest || place->block > grown->highest) {
      // The patches have pushed the break out of the window. They are undone, the files laid out
      // as before, and layer_break_ stays 0.
      ReleaseLayerBreakPatches();
      layout = MakeLayout(layout->session_start);
      return;
    }
  }
  // The place is the first block of layer 1, the stored break the last of layer 0: 1600 gives
  // 1599.
  layer_break_ = static_cast<int32_t>(place->block - 1);
}

void ImageGenerator::ReleaseLayerBreakPatches() {
  // Init() comes here through End() before any compilation is set.
  if (!compilation_) return;
  for (CFileItem* file = compilation_->GetFirstOrderedFile(); file; file = file->GetNextListed()) {
    file->ReleasePFileFactory();
  }
}

}  // namespace vorx::mastering
