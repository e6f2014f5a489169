#include "imagecopy/image/image_compilation.h"

#include <algorithm>
#include <cstring>

#include "contracts/module_names.h"
#include "imagecopy/copy/logical_copy_compilation.h"
#include "imagecopy/image/data_reader.h"
#include "imagecopy/image/image_probes.h"
#include "imagecopy/image/image_track_layout.h"
#include "support/settings.h"

namespace vorx {
namespace {

constexpr uint32_t kPregapBlocks = 150;
constexpr uint32_t kShortestTrack = 300;  // blocks, 4 seconds
constexpr uint8_t kDataControl = 4;
constexpr uint8_t kAudioControl = 0;
constexpr uint16_t kUserBlockSize = 2048;
constexpr uint16_t kRawBlockSize = 2352;
constexpr char16_t kImageSection[] = u"Image";
constexpr char16_t kFixationSetting[] = u"CompFixationControl";

TRACKMODE PlainTrackMode(const PlainImageDescription& description) {
  using Kind = PlainImageDescription::Kind;
  switch (description.kind) {
    case Kind::Audio: return TRM_AUDIO_NOPRE;
    case Kind::Mode1: return description.raw ? TRM_DATA_RAW_MODE1 : TRM_DATA_MODE1;
    case Kind::Mode2:
      switch (description.block_size) {
        case 2332: return TRM_DATA_MODE2_2332;
        case 2336: return TRM_DATA_MODE2_2336;
        case 2340: return TRM_DATA_IDENTIFY_MODE1OR2;
        default: return TRM_DATA_RAW_MODE2;
      }
    default: return TRM_DATA_MODE1;
  }
}

}  // namespace

CImageCompilation::CImageCompilation() = default;
CImageCompilation::~CImageCompilation() = default;

namespace {

// One track of 2048-byte blocks, of Mode 1, alone in the first session.
bool HoldsOneMode1Track(const CTrackInfo& tracks) {
  const int32_t count = tracks.GetTrackCount();
  if (count != 1) return false;
  return GetTrackModeBlockSize(tracks.GetTrackMode(0)) == CDataBlockReader::kBlockSize &&
         tracks.GetTrackSession(0) == 1 && tracks.GetTrackMode(0) == TRM_DATA_MODE1;
}

}  // namespace

CLogicalCopyCompilation* CImageCompilation::GetLogicalCopyCompilation(bool create) {
  if (!create) {
    logical_copy_.reset();
    data_reader_.reset();
    return nullptr;
  }
  if (logical_copy_) return logical_copy_.get();
  data_reader_.reset();
  const std::unique_ptr<CTrackInfo> tracks = CreateTrackInfo(false);
  if (tracks && HoldsOneMode1Track(*tracks) && !contents_.finalize) {
    data_reader_ = std::make_unique<DataReader>(this);
    logical_copy_ =
        std::make_unique<CLogicalCopyCompilation>(*data_reader_, /*closed=*/contents_.finalize);
  }
  return logical_copy_.get();
}

bool CImageCompilation::ReadImageFile(PFile* file) {
  SetMediumType(kImageDefaultMedium);
  if (BurnSettings* settings = GetBurnSettings()) settings->close_disc = true;
  items_.clear();
  image_source_ = file;
  std::optional<ImageContents> contents = vorx::ReadImageFile(file);
  if (!contents) return false;
  contents_ = std::move(*contents);
  name_ = file->GetFileName();
  if (file->GetSize(&image_size_) != kFileOk) image_size_ = 0;
  plain_image_ = false;
  if (contents_.medium.is_mask) {
    SetMediumTypeMask(contents_.medium.value);
  } else {
    SetMediumType(contents_.medium.value);
  }
  if (BurnSettings* settings = GetBurnSettings()) {
    settings->close_disc = contents_.finalize;
    // Sessions that were laid out for writing at once are written so, with their pauses and texts.
    if (contents_.has_dao_tracks) settings->write_mode = WriteMode::DiscAtOnce;
  }
  for (size_t i = 0; i < contents_.tracks.size(); ++i) {
    items_.push_back(std::make_unique<CImageItem>(*this, static_cast<int32_t>(i)));
  }
  return !items_.empty();
}

void CImageCompilation::PrepareImage(const PlainImageDescription& description) {
  plain_image_ = true;
  last_blocks_hold_data_ = HasDataInLastBlocks(image_source_);
  if (items_.empty()) return;
  CImageItem& item = *items_.front();
  COffsetPFile& window = item.window();
  const uint64_t hidden = uint64_t{description.header_bytes} + description.trailer_bytes;
  window.SetWindow(window.GetWindowStart(),
                   window.GetWindowLength() - std::min(hidden, window.GetWindowLength()));
  ImageTrack& track = contents_.tracks.front();
  track.data_end = track.data_begin + window.GetWindowLength();
  const TRACKMODE mode = PlainTrackMode(description);
  track.record.track_mode = static_cast<uint16_t>(mode);
  item.SetSyncRewrite(mode == TRM_DATA_RAW_MODE2 && description.block_size == kRawBlockSize);
  FinishTrackLayout(contents_);

  using Kind = PlainImageDescription::Kind;
  if (description.kind == Kind::Mode2) {
    contents_.toc_type = DISC_TOC_TYPE::CdRomXa;
    contents_.toc_type_set = true;
  }
  if (description.kind != Kind::Audio && description.block_size != kUserBlockSize) {
    contents_.dao_layout = true;
    contents_.finalize = true;
    if (BurnSettings* settings = GetBurnSettings()) {
      settings->close_disc = true;
      settings->write_mode = WriteMode::DiscAtOnce;
    }
  }
  TrackProperties& properties = track.properties;
  properties.block_size = description.block_size;
  properties.data_mode = description.mode_bytes[0] & description.mode_bytes[1];
  properties.index_blocks[0] = kPregapBlocks;
  properties.index_blocks[1] = std::max(properties.index_blocks[1], kShortestTrack);
  properties.control = item.IsDataTrack() ? kDataControl : kAudioControl;
}

bool CImageCompilation::InitItems() {
  for (const auto& item : items_) {
    item->GetContentType();
    item->Close();
  }
  return items_.size() >= 2 || (items_.size() == 1 && items_[0]->IsAudioTrack());
}

bool CImageCompilation::DetectHfsPartition() {
  if (items_.empty()) return false;
  CImageItem& first = *items_.front();
  first.window().SetWindow(first.window().GetWindowStart(), image_size_);
  std::string name;
  if (!GetFirstItemOfSession(0) || !image_source_ || !GetHfsVolumeName(*image_source_, name))
    return true;
  ApplePartitionMap map;
  map.AddPartition(name, "Apple_HFS",
                   static_cast<uint32_t>(image_size_ / ApplePartitionMap::kBlockSize));
  const std::span<const uint8_t> bytes = map.GetData();
  items_.back()->SetHfsData({bytes.begin(), bytes.end()});
  return true;
}

CImageItem* CImageCompilation::GetItem(int32_t index) const {
  return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

CImageItem* CImageCompilation::GetFirstItemOfSession(int32_t session) const {
  if (session < 0) return nullptr;
  const std::optional<size_t> first = vorx::GetFirstTrackOfSession(contents_, size_t(session));
  return first ? GetItem(static_cast<int32_t>(*first)) : nullptr;
}

CImageItem* CImageCompilation::GetNextItemInSession(int32_t index) const {
  if (index < 0) return nullptr;
  const std::optional<size_t> session = GetSessionOfTrack(contents_, size_t(index));
  if (!session || GetSessionOfTrack(contents_, size_t(index) + 1) != session) return nullptr;
  return GetItem(index + 1);
}

bool CImageCompilation::HasDataTrack() const {
  return std::ranges::any_of(items_, [](const auto& item) { return item->IsDataTrack(); });
}

std::unique_ptr<CTrackInfo> CImageCompilation::CreateTrackInfo(bool) {
  const BurnSettings* settings = GetBurnSettings();
  return CreateImageTrackInfo(contents_, plain_image_, settings ? settings->close_disc : true);
}

DISC_TOC_TYPE CImageCompilation::GetSessionDiscType(int32_t session) {
  return session < 0 ? DISC_TOC_TYPE::Unknown : GetSessionKind(contents_, size_t(session));
}

bool CImageCompilation::IsFirstTrackData() {
  return !items_.empty() && items_.front()->IsDataTrack();
}

bool CImageCompilation::GetFixationControl() {
  constexpr int32_t kLeaveOpen = 1;
  if (plain_image_) return false;
  if (callers_fixation_) return *callers_fixation_ != kLeaveOpen;
  return GetSettingInt(kImageSection, kFixationSetting, 1) == 0;
}

CloseMode CImageCompilation::GetCloseMode() {
  if (contents_.dao_layout) return CloseMode::DiscAtOnceOnly;
  // Without run-out blocks behind it, data at the very end would be cut by writing track at once.
  return last_blocks_hold_data_ ? CloseMode::DiscAtOnceOnly : CloseMode::Any;
}

std::u16string CImageCompilation::GetGeneratorLibraryName(const CTransferSettings*, CProgress*) {
  return kImageGeneratorModule;
}

std::string CImageCompilation::GetMediaCatalogNumber() {
  const auto& number = contents_.catalog_number;
  return {number.data(), strnlen(number.data(), number.size())};
}

}  // namespace vorx
