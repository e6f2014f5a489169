#include "imagecopy/cue/cue_compilation.h"

#include <algorithm>

#include "contracts/module_names.h"
#include "core/cd_text/cd_text_info.h"
#include "formats/cd/cd_text.h"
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

// Where the next track begins: a file, and a place in it in frames and in bytes.
struct Cursor {
  size_t file = cue::kNoFile;
  uint32_t frames = 0;
  uint64_t bytes = 0;
};

struct Piece {
  size_t file;
  uint64_t offset;
  uint64_t length;
};

// Cuts one track out of the sheet's files. Positions of a file are frames of the blocks that its
// tracks have, each its own size.
class TrackCutter {
 public:
  TrackCutter(const std::vector<OpenedFile>& files, const cue::TrackBlock& track,
              const cue::TrackBlock* next, Cursor& cursor)
      : files_(files), track_(track), next_(next), cursor_(cursor) {}

  // False when the track's indexes lie before its start or beyond its files.
  bool Cut();

  std::vector<Piece> pieces;
  CueTrackLayout layout;

 private:
  bool CutToIndex(const cue::Index& end);
  bool CutToEndOfFile();
  std::optional<uint64_t> BlockOf(const cue::Index& index) const;
  bool MeasureIndexes();

  const std::vector<OpenedFile>& files_;
  const cue::TrackBlock& track_;
  const cue::TrackBlock* next_;
  Cursor& cursor_;
  Cursor start_;
  uint32_t block_size_ = 0;
};

bool TrackCutter::Cut() {
  if (track_.opens_file) cursor_ = {.file = *track_.opens_file};
  if (cursor_.file >= files_.size()) return false;
  start_ = cursor_;
  block_size_ = static_cast<uint32_t>(GetTrackModeBlockSize(track_.mode));
  layout.mode = track_.mode;
  layout.pregap = track_.pregap;
  layout.postgap = track_.postgap;
  layout.flags = track_.flags;
  layout.isrc = track_.isrc;
  const bool same_file_goes_on = next_ && !next_->opens_file;
  if (same_file_goes_on) {
    const cue::Index* end = next_->FirstIndex();
    if (!end || !CutToIndex(*end)) return false;
  } else if (!CutToEndOfFile()) {
    return false;
  }
  return MeasureIndexes();
}

// Up to the next track's first index, in this file or in one that this track's pause ends.
bool TrackCutter::CutToIndex(const cue::Index& end) {
  if (end.file >= files_.size() || end.file < cursor_.file) return false;
  if (end.file == cursor_.file && end.frames < cursor_.frames) return false;
  const uint64_t end_bytes =
      end.file == cursor_.file ? cursor_.bytes + uint64_t{end.frames - cursor_.frames} * block_size_
                               : uint64_t{end.frames} * block_size_;
  if (end_bytes >= files_[end.file].length) return false;
  for (size_t file = cursor_.file; file < end.file; ++file) {
    if (cursor_.bytes > files_[file].length) return false;
    pieces.push_back({file, cursor_.bytes, files_[file].length - cursor_.bytes});
    cursor_ = {.file = file + 1};
  }
  pieces.push_back({end.file, cursor_.bytes, end_bytes - cursor_.bytes});
  cursor_ = {.file = end.file, .frames = end.frames, .bytes = end_bytes};
  return true;
}

// Through the end of the last file that the track's indexes name.
bool TrackCutter::CutToEndOfFile() {
  size_t last = cursor_.file;
  for (const cue::Index& index : track_.indexes) {
    if (index.file != cue::kNoFile) last = std::max(last, index.file);
  }
  for (size_t file = cursor_.file; file <= last; ++file) {
    if (cursor_.bytes > files_[file].length) return false;
    pieces.push_back({file, cursor_.bytes, files_[file].length - cursor_.bytes});
    cursor_ = {.file = file + 1};
  }
  cursor_ = {.file = last};
  return true;
}

// Counted from the track's first block of data.
// Counted from the track's first block of data; nothing for a place outside the track.
std::optional<uint64_t> TrackCutter::BlockOf(const cue::Index& index) const {
  uint64_t before = 0;
  for (const Piece& piece : pieces) before += piece.length;
  const uint64_t blocks = before / block_size_;
  std::optional<uint64_t> block;
  if (index.file == start_.file) {
    if (index.frames >= start_.frames) block = index.frames - start_.frames;
  } else {
    before = 0;
    for (const Piece& piece : pieces) {
      if (piece.file == index.file) {
        block = before / block_size_ + index.frames;
        break;
      }
      before += piece.length;
    }
  }
  return block && *block <= blocks ? block : std::nullopt;
}

bool TrackCutter::MeasureIndexes() {
  const cue::Index* zero = track_.FindIndex(0);
  const cue::Index* one = track_.FindIndex(1);
  std::optional<uint64_t> previous = 0;
  if (one && !(previous = BlockOf(*one))) return false;
  if (zero && one) {
    const std::optional<uint64_t> pause = BlockOf(*zero);
    if (!pause || *pause > *previous || *previous - *pause > UINT32_MAX) return false;
    layout.index0 = static_cast<uint32_t>(*previous - *pause);
  }
  for (int32_t number = 2; const cue::Index* index = track_.FindIndex(number); ++number) {
    const std::optional<uint64_t> at = BlockOf(*index);
    if (!at || *at < *previous || *at - *previous > UINT32_MAX) return false;
    layout.index_lengths.push_back(static_cast<uint32_t>(*at - *previous));
    previous = at;
  }
  return true;
}

std::u16string Wide(std::string_view text) { return ConvertToWide(text); }

}  // namespace

std::u16string ResolveCuePath(std::string_view name, std::u16string_view sheet_folder) {
  std::u16string path = Wide(name);
  std::ranges::replace_if(path, IsPathSeparator, platform::kPathSeparator);
  if (cue::IsRootedCuePath(name) || sheet_folder.empty()) return path;
  return WithTrailingSeparator(sheet_folder) + path;
}

std::optional<std::vector<uint8_t>> ReadCDTextFile(std::u16string_view path) {
  std::optional<std::string> bytes = ReadWholeFile(path, kMostCdTextBytes + 1);
  if (!bytes || bytes->empty()) return std::nullopt;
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
    const std::unique_ptr<CAbstractDataSource> whole =
        CreateCueDataSource(opened.path, file.type, 0, 0);
    if (!whole || !whole->GetLength(opened.length)) return false;
  }
  Cursor cursor;
  for (size_t i = 0; i < sheet.tracks.size(); ++i) {
    const cue::TrackBlock& track = sheet.tracks[i];
    const cue::TrackBlock* next = i + 1 < sheet.tracks.size() ? &sheet.tracks[i + 1] : nullptr;
    TrackCutter cutter(files, track, next, cursor);
    if (!cutter.Cut()) return false;
    std::vector<std::unique_ptr<CAbstractDataSource>> parts;
    for (const Piece& piece : cutter.pieces) {
      const OpenedFile& file = files[piece.file];
      parts.push_back(CreateCueDataSource(file.path, file.type, piece.offset, piece.length));
    }
    std::unique_ptr<CAbstractDataSource> source =
        parts.size() == 1 ? std::move(parts.front())
                          : std::make_unique<CChainedDataSource>(std::move(parts));
    auto item = std::make_unique<CCDRWINImageItem>(std::move(source), cutter.layout);
    if (!item->IsUsable()) return false;
    items_.push_back(std::move(item));
    ultra_raw96_ = ultra_raw96_ || track.mode == TRM_AUDIO_ULTRARAW96;
  }
  return true;
}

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

bool CCDRWINCompilation::IsFirstTrackData() {
  return items_.size() == 1 &&
         GetTrackModeDataKind(items_.front()->GetTrackMode()) != TrackDataKind::Audio;
}

std::u16string CCDRWINCompilation::GetGeneratorLibraryName(const CTransferSettings*, CProgress*) {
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
  int32_t GetTrackIndex(int32_t number) const override { return number - 1; }
  int32_t GetTrackNumber(int32_t index) const override { return Has(index) ? index + 1 : 0; }
  int32_t GetTrackSession(int32_t) const override { return 1; }
  int32_t GetTrackStart(int32_t index) const override {
    return Has(index) ? static_cast<int32_t>(tracks_[index].start) : 0;
  }
  int32_t GetTrackLength(int32_t index) const override {
    return Has(index) ? static_cast<int32_t>(tracks_[index].length) : 0;
  }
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

std::unique_ptr<CTrackInfo> CCDRWINCompilation::CreateTrackInfo(bool) {
  return std::make_unique<CDRWinTrackInfo>(*this);
}

bool CAPICueSheetCompilation::ReadCueFile(std::u16string_view path) {
  const bool read = CCDRWINCompilation::ReadCueFile(path);
  if (read && WantsUltraRaw96()) settings_.write_mode = WriteMode::UltraRaw96;
  return read;
}

}  // namespace vorx
