/*
 * Turns a cue sheet and the files it names into a linked list of track items, each reading its
 * share of those files, and into the CD-TEXT of the disc. Parsing first measures the files, then
 * cuts them into tracks, links the tracks and sets up the texts. Two places work out where the
 * tracks lie, the linking and the track information, and their sums have to agree, padding of
 * short tracks included.
 */
#include "imagecopy/cue/cue_compilation.h"

#include <algorithm>

#include "contracts/module_names.h"
#include "core/cd_text/cd_text_info.h"
#include "formats/cd/cd_text.h"
#include "formats/cue/cue_track_cuts.h"
#include "foundation/paths/path_syntax.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace vorx {
namespace {

// A lead-in holds eight blocks of CD-TEXT, of at most 256 packs each.
constexpr size_t kMostCdTextBytes = cd::CdTextPack::kBlockCount * 256 * cd::CdTextPack::kSize;
constexpr uint32_t kStandardFirstPause = cue::kFirstTrackPause;
// Blocks from index 1 on: a shorter track is padded to it.
constexpr uint64_t kShortestTrack = 4 * cue::kFramesPerSecond;

// The size is checked against `limit` before memory is taken for it. A read that comes up short
// counts as a failure, so a caller gets the whole file or nothing; an empty file gives an empty
// string.
std::optional<std::string> ReadWholeFile(std::u16string_view path, uint64_t limit) {
  platform::FileFacts facts;
  if (platform::QueryFile(path, &facts) != platform::kSuccess || !facts.is_regular() ||
      facts.size > limit) {
    return std::nullopt;
  }
  platform::File file;
  if (file.Open(path) != platform::kSuccess) return std::nullopt;
  std::string bytes(facts.size, '\0');
  size_t read = 0;
  if (file.ReadAt(0, bytes.data(), bytes.size(), &read) != platform::kSuccess ||
      read != bytes.size()) {
    return std::nullopt;
  }
  return bytes;
}

std::u16string FolderOf(std::u16string_view path) {
  return std::u16string(path.substr(0, path.size() - LeafOf(path).size()));
}

// BuildTracks passes 0 for both offset and length to get the whole file. A Motorola file gives
// null, which makes BuildTracks refuse the sheet. The return after the switch answers for a value
// that is none of the enumerators.
std::unique_ptr<CAbstractDataSource> CreateCueDataSource(std::u16string_view path,
                                                         cue::FileType type, uint64_t offset,
                                                         uint64_t length) {
  switch (type) {
    case cue::FileType::Binary: return std::make_unique<CBinaryFileSource>(path, offset, length);
    case cue::FileType::Aiff:
    case cue::FileType::Wave:
    case cue::FileType::Mp3: return std::make_unique<CAudioFileSource>(path, offset, length);
    case cue::FileType::Motorola: return nullptr;
  }
  return nullptr;
}

struct OpenedFile {
  std::u16string path;
  cue::FileType type = cue::FileType::Binary;
  uint64_t length = 0;  // bytes
};

std::u16string Wide(std::string_view text) { return ConvertToWide(text); }

}  // namespace

std::u16string ResolveCuePath(std::string_view name, std::u16string_view sheet_folder) {
  std::u16string path = Wide(name);
  std::ranges::replace_if(path, IsPathSeparator, platform::kPathSeparator);
  // A rooted name ignores the sheet's folder; another is taken from there, so 01.wav in a sheet
  // under music becomes music/01.wav where the separator is a slash.
  if (cue::IsRootedCuePath(name) || sheet_folder.empty()) return path;
  return WithTrailingSeparator(sheet_folder) + path;
}

std::optional<std::vector<uint8_t>> ReadCDTextFile(std::u16string_view path) {
  std::optional<std::string> bytes = ReadWholeFile(path, kMostCdTextBytes + 1);
  if (!bytes || bytes->empty()) return std::nullopt;
  // Drops one extra byte after the last pack. With packs of 18 bytes, a file of 181 bytes becomes
  // 180, while one of 180 stays as it is, since 179 is no multiple of 18. This byte is also why
  // the limit above is one higher.
  if (bytes->size() > 1 && (bytes->size() - 1) % cd::CdTextPack::kSize == 0) bytes->pop_back();
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

CCDRWINCompilation::CCDRWINCompilation() = default;
CCDRWINCompilation::~CCDRWINCompilation() = default;

bool CCDRWINCompilation::ReadCueFile(std::u16string_view path) {
  if (path.empty()) return false;
  cue_path_ = path;
  const std::optional<std::string> text = ReadWholeFile(path, UINT64_MAX);
  return text && ParseCueSheet(path, *text);
}

bool CCDRWINCompilation::ParseCueSheet(std::u16string_view path, std::string_view text) {
  if (path.empty()) return false;
  const std::optional<cue::CueSheetText> sheet = cue::ParseCueSheetText(text);
  if (!sheet) return false;
  const std::u16string folder = FolderOf(path);
  // The tracks have to exist before they can be linked. CD-TEXT comes last and cannot fail the
  // sheet: a text file that cannot be read does not stop the disc from being made.
  if (!BuildTracks(*sheet, folder)) return false;
  LinkItems();
  SetUpCdText(*sheet, folder);
  return true;
}

bool CCDRWINCompilation::BuildTracks(const cue::CueSheetText& sheet, std::u16string_view folder) {
  std::vector<OpenedFile> files;
  for (const cue::DataFile& file : sheet.files) {
    OpenedFile& opened = files.emplace_back();
    opened.path = ResolveCuePath(file.path, folder);
    opened.type = file.type;
    // Opened just to learn the length. The cuts need the lengths of all files first, and the
    // sources that the tracks keep are made afterwards, one for each piece.
    const std::unique_ptr<CAbstractDataSource> whole =
        CreateCueDataSource(opened.path, file.type, 0, 0);
    if (!whole || !whole->GetLength(opened.length)) return false;
  }
  std::vector<uint64_t> lengths;
  for (const OpenedFile& file : files) lengths.push_back(file.length);
  const std::optional<std::vector<cue::TrackCut>> cuts = cue::CutTracks(sheet, lengths);
  if (!cuts) return false;
  for (size_t i = 0; i < sheet.tracks.size(); ++i) {
    const cue::TrackBlock& track = sheet.tracks[i];
    const cue::TrackCut& cut = (*cuts)[i];
    std::vector<std::unique_ptr<CAbstractDataSource>> parts;
    for (const cue::TrackPiece& piece : cut.pieces) {
      // A piece names its file by position, so `files` has to keep the order of the sheet's files.
      const OpenedFile& file = files[piece.file];
      parts.push_back(CreateCueDataSource(file.path, file.type, piece.offset, piece.length));
    }
    std::unique_ptr<CAbstractDataSource> source =
        parts.size() == 1 ? std::move(parts.front())
                          : std::make_unique<CChainedDataSource>(std::move(parts));
    const CueTrackLayout layout{.mode = track.mode,
                                .pregap = track.pregap,
                                .index0 = cut.index0,
                                .postgap = track.postgap,
                                .index_lengths = cut.index_lengths,
                                .flags = track.flags,
                                .isrc = track.isrc};
    auto item = std::make_unique<CCDRWINImageItem>(std::move(source), layout);
    if (!item->IsUsable()) return false;
    items_.push_back(std::move(item));
    // One such track is enough to set this for the whole disc, and a later track does not clear
    // it.
    ultra_raw96_ = ultra_raw96_ || track.mode == TRM_AUDIO_ULTRARAW96;
  }
  return true;
}

// The text file comes first, and the sheet's own texts serve when it is not named or gives no
// packs. Without a disc title these are not used, even if tracks have titles. Tracks without texts
// are added too, which keeps the entries in step with the track order.
void CCDRWINCompilation::SetUpCdText(const cue::CueSheetText& sheet, std::u16string_view folder) {
  if (!sheet.cd_text_file.empty()) {
    if (std::optional<std::vector<uint8_t>> packs =
            ReadCDTextFile(ResolveCuePath(sheet.cd_text_file, folder))) {
      cd_text_ = std::make_unique<CCopyCDTextInfo>(std::move(*packs));
      return;
    }
  }
  if (sheet.title.empty()) return;
  auto texts = std::make_unique<CDTextInfo>(CdTextBlockInfo{});
  texts->SetAlbumTexts(Wide(sheet.title), Wide(sheet.performer));
  for (const cue::TrackBlock& track : sheet.tracks) {
    texts->AddTrack(Wide(track.title), Wide(track.performer));
  }
  cd_text_ = std::move(texts);
}

// Also tells each track where it lies, as a disc written at once from block -150 lays them.
void CCDRWINCompilation::LinkItems() {
  int64_t next = -static_cast<int64_t>(kStandardFirstPause);
  for (size_t i = 0; i < items_.size(); ++i) {
    items_[i]->SetNextItem(i + 1 < items_.size() ? items_[i + 1].get() : nullptr);
    items_[i]->SetFirstBlock(next);
    // The total includes the pause, which is taken off before the shortest length is applied; the
    // inner min keeps the unsigned difference from wrapping. From -150, a pause of 150 and a total
    // of 10150 put the next track at 10000. If that one has a pause of 150 and a total of 250, its
    // 100 blocks count as 300, and the track after it begins at 10450.
    const uint64_t pause = items_[i]->GetPregapLength();
    const uint64_t total = items_[i]->GetTotalBlocks();
    next += static_cast<int64_t>(pause + std::max(total - std::min(total, pause), kShortestTrack));
  }
}

CTransferItem* CCDRWINCompilation::GetItem(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  return items_[index].get();
}

// Mode 2 in blocks of 2336 bytes counts too, or its table of contents would not say CD-ROM XA.
DISC_TOC_TYPE CCDRWINCompilation::GetSessionDiscType(int32_t) {
  const bool mode2 = std::ranges::any_of(items_, [](const auto& item) {
    return GetTrackModeDataKind(item->GetTrackMode()) == TrackDataKind::Mode2;
  });
  return mode2 ? DISC_TOC_TYPE::CdRomXa : DISC_TOC_TYPE::CdRom;
}

// True just for a disc whose single track is not audio. A data track followed by audio tracks
// gives false, and so does an empty list, for which front() is not reached.
bool CCDRWINCompilation::IsFirstTrackData() {
  return items_.size() == 1 &&
         GetTrackModeDataKind(items_.front()->GetTrackMode()) != TrackDataKind::Audio;
}

std::u16string CCDRWINCompilation::GetGeneratorLibraryName(const CTransferSettings*, CProgress*) {
  // Worked out again from the items as they now stand, since a pause changed after parsing moves
  // the tracks behind it. Repeating it does no harm, as the sum starts afresh.
  LinkItems();
  return kCueGeneratorModule;
}

namespace {

// The layout of a sheet's tracks as they are written: each begins with its pause, the first's
// standard part of it before block 0.
class CDRWinTrackInfo final : public CTrackInfo {
 public:
  explicit CDRWinTrackInfo(CCDRWINCompilation& compilation) {
    int64_t next = -static_cast<int64_t>(kStandardFirstPause);
    for (const auto& item : compilation.items()) {
      Track& track = tracks_.emplace_back();
      const TrackProperties properties = PropertiesOf(*item);
      track.mode = item->GetTrackMode();
      track.control = item->GetControl();
      // The start is index 1, after the pause, whereas LinkItems gives an item the block where its
      // pause begins. A first track with a pause of 150 starts at 0; if it is 10000 blocks long, a
      // second with the same pause starts at 10150.
      track.start = next + properties.index_blocks[0];
      track.length = std::max(SumIndexLengthsAfterIndex0(properties), kShortestTrack);
      next = track.start + track.length;
    }
  }

  int32_t GetSessionCount() const override { return 1; }
  int32_t GetFirstTrackOfSession(int32_t) const override { return 1; }
  int32_t GetLastTrackOfSession(int32_t) const override { return GetTrackCount(); }
  int32_t GetTrackCount() const override { return static_cast<int32_t>(tracks_.size()); }
  int32_t GetFirstTrackNumber() const override { return 1; }
  int32_t GetLastTrackNumber() const override { return GetTrackCount(); }
  // Not checked here: a number outside the disc gives an index that Has refuses, so the getters
  // answer 0 or the illegal mode.
  int32_t GetTrackIndex(int32_t number) const override { return number - 1; }
  int32_t GetTrackNumber(int32_t index) const override { return Has(index) ? index + 1 : 0; }
  int32_t GetTrackSession(int32_t) const override { return 1; }
  int32_t GetTrackStart(int32_t index) const override {
    return Has(index) ? static_cast<int32_t>(tracks_[index].start) : 0;
  }
  int32_t GetTrackLength(int32_t index) const override {
    return Has(index) ? static_cast<int32_t>(tracks_[index].length) : 0;
  }
  // Ignored, so the lengths stay those computed from the items.
  void SetTrackLength(int32_t, int32_t) override {}
  TRACKMODE GetTrackMode(int32_t index) const override {
    return Has(index) ? tracks_[index].mode : TRM_ILLEGAL_MODE;
  }
  uint8_t GetTrackControl(int32_t index) const override {
    return Has(index) ? tracks_[index].control : 0;
  }
  uint8_t GetTrackInfoFlags(int32_t) const override { return 0; }
  int32_t GetDiscFlags() const override { return kDiscFlags; }

 private:
  static constexpr int32_t kDiscFlags = 32;
  struct Track {
    TRACKMODE mode;
    uint8_t control;
    int64_t start;
    uint64_t length;
  };
  static TrackProperties PropertiesOf(CCDRWINImageItem& item) {
    TrackProperties properties;
    item.GetTrackInfo(properties);
    return properties;
  }
  bool Has(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < tracks_.size();
  }

  std::vector<Track> tracks_;
};

}  // namespace

// The result is a snapshot: changes made to the items afterwards do not show in it. The argument
// makes no difference.
std::unique_ptr<CTrackInfo> CCDRWINCompilation::CreateTrackInfo(bool) {
  return std::make_unique<CDRWinTrackInfo>(*this);
}

bool CAPICueSheetCompilation::ReadCueFile(std::u16string_view path) {
  const bool read = CCDRWINCompilation::ReadCueFile(path);
  // Set after a successful read, when the track modes are known; otherwise the write mode in the
  // settings stays as it was.
  if (read && WantsUltraRaw96()) settings_.write_mode = WriteMode::UltraRaw96;
  return read;
}

}  // namespace vorx
