#include "imagecopy/image/image_compilation.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "contracts/drive/drive_property.h"
#include "contracts/module_names.h"
#include "foundation/paths/path_syntax.h"
#include "imagecopy/image/image_probes.h"
#include "platform/format.h"
#include "platform/text_case.h"
#include "support/errors/text_error.h"
#include "support/settings.h"

namespace vorx {
namespace {

constexpr char16_t kImageErrorSource[] = u"ImgComp";
constexpr std::u16string_view kOwnImageExtension = u".vrn";
// The engine's own images end in one of two footers: "VOR5" and a 64-bit offset, or "VORX" and a
// 32-bit one.
constexpr size_t kFooterBytes = 12;
constexpr std::string_view kNewFooter = "VOR5";
constexpr std::string_view kOldFooter = "VORX";
constexpr size_t kOldFooterAt = 4;

constexpr int32_t kLeadInAddress = -150;
constexpr uint32_t kPregapBlocks = 150;
constexpr uint32_t kLeastTrackBlocks = 300;  // 4 seconds
constexpr int64_t kFirstSessionGap = 11400;  // lead-out and lead-in between sessions 1 and 2
constexpr int64_t kLaterSessionGap = 6900;
constexpr uint8_t kDataControl = 4;
constexpr uint8_t kAudioControl = 0;
constexpr uint8_t kDvdTocType = 0x40;
constexpr size_t kMostTracks = 200;
constexpr int32_t kMostIndex = 99;
constexpr int32_t kOpenLastSessionFlag = 0x40;  // of the disc flags, with disc_flag::kWritable

bool HasFooter(PFile& file, uint64_t size) {
  if (size < kFooterBytes) return false;
  std::array<char, kFooterBytes> footer;
  uint32_t read = 0;
  if (file.Seek(SeekOrigin::Start, static_cast<int64_t>(size - kFooterBytes)) != kFileOk ||
      file.Read(footer.data(), kFooterBytes, &read) != kFileOk || read != kFooterBytes) {
    return false;
  }
  const std::string_view bytes(footer.data(), footer.size());
  return bytes.substr(0, kNewFooter.size()) == kNewFooter ||
         bytes.substr(kOldFooterAt, kOldFooter.size()) == kOldFooter;
}

TRACKMODE PlainTrackMode(const PlainImageDescription& description) {
  using Kind = PlainImageDescription::Kind;
  switch (description.kind) {
    case Kind::Audio: return TRM_AUDIO_NOPRE;
    case Kind::Mode2:
      switch (description.block_size) {
        case 2332: return TRM_DATA_MODE2_2332;
        case 2336: return TRM_DATA_MODE2_2336;
        case 2340: return TRM_DATA_IDENTIFY_MODE1OR2;
        default: return TRM_DATA_RAW_MODE2;
      }
    case Kind::Mode1:
    default:
      return description.raw && description.kind == Kind::Mode1 ? TRM_DATA_RAW_MODE1
                                                                : TRM_DATA_MODE1;
  }
}

enum class ModeClass { Audio, Mode1, Mode2 };

std::optional<ModeClass> ClassOf(TRACKMODE mode) {
  switch (mode) {
    case TRM_AUDIO_NOPRE:
    case TRM_AUDIO_PRE: return ModeClass::Audio;
    case TRM_DATA_MODE1: return ModeClass::Mode1;
    case TRM_DATA_MODE2_FORM1_SUB:
    case TRM_DATA_MODE2_FORM1_NOSUB:
    case TRM_DATA_MODE2_2336: return ModeClass::Mode2;
    default: return std::nullopt;
  }
}

}  // namespace

// A snapshot of the tracks that the compilation will write, session by session.
class CImageCompilation::TrackLayout final : public CTrackInfo {
 public:
  explicit TrackLayout(const CImageCompilation& compilation)
      : media_(compilation.GetMediumTypeMask()) {
    if (compilation.sessions_.empty()) return;
    const BurnSettings* settings = const_cast<CImageCompilation&>(compilation).GetBurnSettings();
    const bool finalize =
        compilation.plain_image_ && settings ? settings->close_disc : compilation.finalize_;
    flags_ = finalize ? disc_flag::kFixed : disc_flag::kWritable;
    if (!finalize && (compilation.last_session_state_ & 2)) flags_ |= kOpenLastSessionFlag;
    toc_type_ = compilation.toc_type_;
    for (int32_t s = 0; s < compilation.GetSessionCount(); ++s) {
      for (CImageItem* item = compilation.GetFirstItemOfSession(s); item;
           item = compilation.GetNextItemInSession(static_cast<int32_t>(tracks_.size()))) {
        if (tracks_.size() == kMostTracks) return;
        TrackProperties track;
        item->GetTrackInfo(track);
        tracks_.push_back({.number = track.track_number,
                           .session = s + 1,
                           .start = static_cast<int32_t>(item->GetStartAddress()),
                           .length = static_cast<int32_t>(SumIndexLengthsAfterIndex0(track)),
                           .mode = track.mode,
                           .control = track.control});
      }
    }
    sessions_ = compilation.GetSessionCount();
  }

  DISC_MEDIA_TYPE GetMediumType() const override { return media_; }
  int32_t GetDiscFlags() const override { return flags_; }
  int32_t GetSessionCount() const override { return sessions_; }
  DISC_TOC_TYPE GetSessionDiscType(int32_t) const override {
    return toc_type_ == DISC_TOC_TYPE::Unknown ? DISC_TOC_TYPE::CdRom : toc_type_;
  }
  int32_t GetFirstTrackOfSession(int32_t session) const override {
    for (const Track& track : tracks_)
      if (track.session == session) return track.number;
    return 0;
  }
  int32_t GetLastTrackOfSession(int32_t session) const override {
    int32_t last = 0;
    for (const Track& track : tracks_)
      if (track.session == session) last = track.number;
    return last;
  }
  int32_t GetTrackCount() const override { return static_cast<int32_t>(tracks_.size()); }
  int32_t GetFirstTrackNumber() const override { return tracks_.empty() ? 0 : tracks_[0].number; }
  int32_t GetLastTrackNumber() const override {
    return tracks_.empty() ? -1 : tracks_.back().number;
  }
  int32_t GetTrackIndex(int32_t number) const override {
    for (size_t i = 0; i < tracks_.size(); ++i)
      if (tracks_[i].number == number) return static_cast<int32_t>(i);
    return GetTrackCount();
  }
  int32_t GetTrackNumber(int32_t index) const override { return At(index, &Track::number, 0); }
  int32_t GetTrackSession(int32_t index) const override { return At(index, &Track::session, -1); }
  int32_t GetTrackStart(int32_t index) const override { return At(index, &Track::start, -1); }
  int32_t GetTrackLength(int32_t index) const override { return At(index, &Track::length, 0); }
  void SetTrackLength(int32_t index, int32_t length) override {
    if (index >= 0 && index < GetTrackCount()) tracks_[static_cast<size_t>(index)].length = length;
  }
  TRACKMODE GetTrackMode(int32_t index) const override {
    return At(index, &Track::mode, TRM_ILLEGAL_MODE);
  }
  uint8_t GetTrackControl(int32_t index) const override {
    return At(index, &Track::control, uint8_t{0});
  }
  uint8_t GetTrackInfoFlags(int32_t) const override { return 0; }

 private:
  struct Track {
    int32_t number = 0;
    int32_t session = 0;
    int32_t start = 0;
    int32_t length = 0;
    TRACKMODE mode = TRM_ILLEGAL_MODE;
    uint8_t control = 0;
  };

  template <typename T>
  T At(int32_t index, T Track::*field, T none) const {
    return index >= 0 && index < GetTrackCount() ? tracks_[static_cast<size_t>(index)].*field
                                                 : none;
  }

  DISC_MEDIA_TYPE media_;
  int32_t flags_ = 0;
  int32_t sessions_ = 0;
  DISC_TOC_TYPE toc_type_ = DISC_TOC_TYPE::Unknown;
  std::vector<Track> tracks_;
};

CImageCompilation::CImageCompilation() = default;
CImageCompilation::~CImageCompilation() = default;

bool CImageCompilation::Fail(std::u16string_view text, int32_t line) {
  AddTextError(text, kImageErrorSource, line);
  return false;
}

bool CImageCompilation::ReadImageFile(PFile* file) {
  SetMediumType(DISC_MEDIA_TYPE::CD);
  finalize_ = true;
  if (BurnSettings* settings = GetBurnSettings()) settings->close_disc = true;
  toc_type_ = DISC_TOC_TYPE::Unknown;
  toc_type_set_ = false;
  if (!file) return Fail(u"There is no image file to read.", __LINE__);
  image_source_ = file;
  name_ = file->GetFileName();
  if (file->GetSize(&image_size_) != kFileOk)
    return Fail(FormatStringW(u"The size of the image %s cannot be read.", name_), __LINE__);
  if (HasFooter(*file, image_size_)) {
    AddVisibleError(FormatStringW(
        u"%s is an image of the engine's own format, which this version cannot read.", name_));
    return false;
  }
  // An image of the engine's own format always has a footer.
  if (EqualsNoCase(ExtensionOf(name_), kOwnImageExtension)) return false;
  ImageTrackRecord record;
  record.length = image_size_;
  items_.push_back(std::make_unique<CImageItem>(this, 0, record, 0, image_size_));
  return true;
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
  const TRACKMODE mode = PlainTrackMode(description);
  item.record().track_mode = static_cast<uint16_t>(mode);
  item.SetSyncRewrite(mode == TRM_DATA_RAW_MODE2 && description.block_size == 2352);
  FinishTrackLayout();
  if (description.kind == PlainImageDescription::Kind::Mode2) {
    toc_type_ = DISC_TOC_TYPE::CdRomXa;
    toc_type_set_ = true;
  }
  if (description.kind != PlainImageDescription::Kind::Audio && description.block_size != 2048) {
    dao_layout_ = true;
    finalize_ = true;
    if (BurnSettings* settings = GetBurnSettings()) {
      settings->close_disc = true;
      settings->write_mode = WriteMode::DiscAtOnce;
    }
  }
  TrackProperties track;
  item.GetTrackInfo(track);
  track.block_size = description.block_size;
  track.data_mode = description.mode_bytes[0] & description.mode_bytes[1];
  track.index_blocks[0] = kPregapBlocks;
  track.index_blocks[1] = std::max(track.index_blocks[1], kLeastTrackBlocks);
  track.control = item.IsDataTrack() ? kDataControl : kAudioControl;
  item.SetTrackInfo(track);
}

void CImageCompilation::FinishTrackLayout() {
  dao_layout_ = false;
  bool mode2 = false;
  int32_t number = 1;
  for (const auto& item : items_) {
    TrackProperties track;
    item->GetTrackInfo(track);
    if (item.get() == items_.front().get() && !toc_type_set_ &&
        HasAny(GetMediumTypeMask(), DISC_MEDIA_TYPE::DVD_FAMILY)) {
      toc_type_ = DISC_TOC_TYPE(kDvdTocType);
      toc_type_set_ = true;
    }
    track.track_number = static_cast<uint8_t>(number++);
    if (track.mode != TRM_ILLEGAL_MODE) {
      // Its layout came with the image.
      dao_layout_ = true;
      item->SetTrackInfo(track);
      continue;
    }
    const ImageTrackRecord& record = item->record();
    track.mode = track.source_mode = TRACKMODE(uint16_t{record.track_mode});
    track.recording_state = static_cast<uint8_t>(uint32_t{record.recording_state});
    track.delivers_pregap = false;
    track.data_mode = 0;
    track.block_size = item->GetBlockSize();
    track.control = item->IsDataTrack() ? kDataControl : kAudioControl;
    track.last_index = 1;
    track.index_blocks[0] = kPregapBlocks;
    const uint32_t blocks =
        track.block_size ? static_cast<uint32_t>(item->GetDataLength() / track.block_size) : 0;
    track.index_blocks[1] =
        record.block_count != 0 && open_track_ ? uint32_t{record.block_count} : blocks;
    mode2 = mode2 || item->IsMode2Track();
    item->SetTrackInfo(track);
  }
  if (!toc_type_set_) {
    toc_type_ = mode2 ? DISC_TOC_TYPE::CdRomXa : DISC_TOC_TYPE::CdRom;
    toc_type_set_ = true;
  }
  // The pre-gaps follow from where the tracks of each session begin.
  if (sessions_.empty()) return;
  const TrackLayout layout(*this);
  for (int32_t j = 0, session = 1; j < layout.GetTrackCount(); ++j) {
    CImageItem* item = GetItem(j);
    TrackProperties track;
    item->GetTrackInfo(track);
    if (j == 0) {
      track.index_blocks[0] = static_cast<uint32_t>(layout.GetTrackStart(0) - kLeadInAddress);
    } else if (j + 1 == layout.GetFirstTrackOfSession(session)) {
      track.index_blocks[0] = kPregapBlocks;
    } else {
      const int64_t gap = int64_t{layout.GetTrackStart(j)} - layout.GetTrackStart(j - 1) -
                          layout.GetTrackLength(j - 1);
      track.index_blocks[0] = static_cast<uint32_t>(std::max<int64_t>(gap, 0));
    }
    item->SetTrackInfo(track);
    if (j + 1 == layout.GetLastTrackOfSession(session)) ++session;
  }
}

bool CImageCompilation::InitItems() {
  for (const auto& item : items_) {
    item->GetContentType();
    item->Close();
  }
  several_tracks_ = items_.size() >= 2 || (items_.size() == 1 && items_[0]->IsAudioTrack());
  return several_tracks_;
}

bool CImageCompilation::DetectHfsPartition() {
  if (items_.empty()) return false;
  CImageItem& first = *items_.front();
  first.window().SetWindow(first.window().GetWindowStart(), image_size_);
  CImageItem* item = GetFirstItemOfSession(0);
  std::string name;
  if (!item || !image_source_ || !GetHfsVolumeName(*image_source_, name)) return true;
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
  if (session < 0 || session >= GetSessionCount()) return nullptr;
  int32_t first = 0;
  for (int32_t s = 0; s < session; ++s) first += sessions_[static_cast<size_t>(s)];
  return sessions_[static_cast<size_t>(session)] > 0 ? GetItem(first) : nullptr;
}

std::optional<int32_t> CImageCompilation::SessionOf(int32_t index) const {
  for (int32_t s = 0; s < GetSessionCount(); ++s) {
    if (index < sessions_[static_cast<size_t>(s)]) return s;
    index -= sessions_[static_cast<size_t>(s)];
  }
  return std::nullopt;
}

CImageItem* CImageCompilation::GetNextItemInSession(int32_t index) const {
  const std::optional<int32_t> session = SessionOf(index);
  if (!session || SessionOf(index + 1) != session) return nullptr;
  return GetItem(index + 1);
}

int64_t CImageCompilation::GetSessionLength(int32_t session) const {
  int64_t blocks = 0;
  const CImageItem* item = GetFirstItemOfSession(session);
  for (int32_t index = 0; item; item = GetNextItemInSession(index)) {
    index = static_cast<int32_t>(
        std::ranges::find_if(items_, [&](const auto& i) { return i.get() == item; }) -
        items_.begin());
    TrackProperties track;
    const_cast<CImageItem*>(item)->GetTrackInfo(track);
    const uint64_t after_pregap = SumIndexLengthsAfterIndex0(track);
    blocks += track.last_index >= 1 && after_pregap >= kLeastTrackBlocks
                  ? static_cast<int64_t>(SumIndexLengths(track))
                  : int64_t{track.index_blocks[0]} + kLeastTrackBlocks;
  }
  return blocks;
}

int64_t CImageCompilation::GetTotalBlocks() const {
  int64_t blocks = 0;
  for (int32_t s = 0; s < GetSessionCount(); ++s) {
    if (s == 1) blocks += kFirstSessionGap;
    if (s > 1) blocks += kLaterSessionGap;
    blocks += GetSessionLength(s);
  }
  return blocks;
}

std::optional<int32_t> CImageCompilation::GetTrackStart(int32_t track_number, int32_t index) const {
  if (track_number < 0 || index < 0 || index > kMostIndex) return std::nullopt;
  int64_t address = kLeadInAddress;
  for (const auto& item : items_) {
    TrackProperties track;
    item->GetTrackInfo(track);
    for (int32_t i = 0; i <= std::min(track.last_index, kMostIndex); ++i) {
      if (track.track_number == track_number && i == index) return static_cast<int32_t>(address);
      address += track.index_blocks[static_cast<size_t>(i)];
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> CImageCompilation::GetTransitionPregap(TRACKMODE before, TRACKMODE after) {
  const std::optional<ModeClass> a = ClassOf(before);
  const std::optional<ModeClass> b = ClassOf(after);
  if (!a || !b) return std::nullopt;
  if (*b == ModeClass::Audio || *a == *b) return kPregapBlocks;
  return kPregapBlocks + kPregapBlocks / 2;
}

bool CImageCompilation::HasDataTrack() const {
  return std::ranges::any_of(items_, [](const auto& item) { return item->IsDataTrack(); });
}

std::unique_ptr<CTrackInfo> CImageCompilation::CreateTrackInfo(bool) {
  return std::make_unique<TrackLayout>(*this);
}

DISC_TOC_TYPE CImageCompilation::GetSessionDiscType(int32_t session) {
  if (toc_type_set_ && toc_type_ != DISC_TOC_TYPE::Unknown) return toc_type_;
  for (CImageItem* item = GetFirstItemOfSession(session); item;) {
    if (item->IsMode2Track()) return DISC_TOC_TYPE::CdRomXa;
    item = static_cast<CImageItem*>(item->GetNextItem());
  }
  return DISC_TOC_TYPE::CdRom;
}

bool CImageCompilation::IsFirstTrackData() {
  return !items_.empty() && items_.front()->IsDataTrack();
}

bool CImageCompilation::GetFixationControl() {
  if (plain_image_) return false;
  return GetSettingInt(u"Image", u"CompFixationControl", 1) == 0;
}

CloseMode CImageCompilation::GetCloseMode() {
  if (dao_layout_) return CloseMode::DiscAtOnceOnly;
  // Without run-out blocks behind it, data at the very end would be cut by writing track at once.
  return last_blocks_hold_data_ ? CloseMode::DiscAtOnceOnly : CloseMode::Any;
}

std::u16string CImageCompilation::GetGeneratorLibraryName(const CTransferSettings*, CProgress*) {
  return kImageGeneratorModule;
}

}  // namespace vorx
