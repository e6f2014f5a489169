/*
 * Keeps the items of the disc, answers the engine module's questions about them and leads the
 * engine and the data part through the preparation of a burn. BuildContent() has to come before
 * GetGeneratorLibraryName(), because it creates the generator that the latter needs.
 * GetGeneratorLibraryName() then encodes, lets the engine prepare, chains the items and hands over
 * to the data part. NotifyEndOfBurn() takes the encoded files and the placeholder away again.
 * These steps share the item list, the placeholder pointer into it and the generator.
 */
#include "audiovideo/vcd/video_cd_compilation.h"

#include <algorithm>

#include "audiovideo/vcd/video_converter_module.h"
#include "contracts/module_names.h"
#include "contracts/progress.h"
#include "foundation/files/portable_file.h"
#include "foundation/paths/path_syntax.h"
#include "platform/format.h"
#include "platform/process.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"
#include "support/settings.h"

namespace vorx {
namespace {

constexpr std::u16string_view kCdiFolderName = u"CDI";
constexpr std::u16string_view kCdiConfigName = u"CDI_VCD.CFG";
// The identifiers that the Video CD standard fixes for the disc's CD-i application.
constexpr char kCdiSystem[] = "CD-RTOS CD-BRIDGE";
constexpr char kCdiApplication[] = "CDI/CDI_VCD.APP;1";
constexpr int32_t kDefaultFakeScanData = 2;
constexpr uint32_t kCdiConfigLimit = 1 << 20;  // a configuration file of text is far smaller

// The whole file as it is, or nothing; a missing file is no error.
std::string ReadWholeFile(std::u16string_view path) {
  ScopedErrorRollback missing_file;
  CPortableFile file(path, OpenMode::Read);
  uint64_t size = 0;
  // The limit is checked before the text is allocated, and it also keeps the cast of the size to
  // 32 bits below from cutting anything off.
  if (file.GetError() != kFileOk || file.GetSize(&size) != kFileOk || size > kCdiConfigLimit) {
    return {};
  }
  std::string text(size, '\0');
  uint32_t read = 0;
  if (file.Read(text.data(), static_cast<uint32_t>(size), &read) != kFileOk) return {};
  // A read that delivers less than the size leaves no zeros at the end of the text.
  text.resize(read);
  return text;
}

// A compilation's item, as the engine sees it; the engine releases it.
class CMediaItem final : public vcd_engine::IMediaItem {
 public:
  explicit CMediaItem(CAbstractMediaItem& item) : item_(item) {}

  vcd_engine::InterfaceBase* GetInterface(int32_t id) override {
    if (id == vcd_engine::kMediaItemId) return this;
    if (id == vcd_engine::kVideoItemId && item_.IsKindOf(ItemKind::VideoCdItem)) {
      // The step down to CVCDItem lets the compiler find the IVideoItem base inside the object.
      // The pointer leads to the compilation's item itself, so it does not depend on the life of
      // this wrapper.
      return static_cast<vcd_engine::IVideoItem*>(static_cast<CVCDItem*>(&item_));
    }
    return nullptr;
  }
  // Destroy() and Release() both delete the wrapper, so a caller may use one of them, once. The
  // item stays with the compilation.
  void Destroy() override { delete this; }
  int32_t GetStartPosition() override {
    const CRational pause = item_.GetStartPosition();
    return pause == CRational::Invalid() ? -1 : pause.ToRate(CRational::kCdFramesPerSecond);
  }
  bool IsVideo() override { return item_.IsSupported(); }
  void Release() override { delete this; }

 private:
  CAbstractMediaItem& item_;
};

// The burn's progress, as an encoding reports to it. It keeps an abort that the progress asked
// for with its answer.
class EncodingProgress final : public VideoScanProgress {
 public:
  explicit EncodingProgress(CProgress* progress) : progress_(progress) {}

  void SetTotal(uint64_t total) override { total_ = total; }
  void SetValue(uint64_t value) override {
    if (progress_ &&
        progress_->SetProgress(static_cast<uint32_t>(value), static_cast<uint32_t>(total_))) {
      aborted_ = true;
    }
  }
  // Without a progress this stays false, so such an encoding runs until it ends or fails.
  bool IsAborted() override { return aborted_ || (progress_ && progress_->IsAborted()); }

 private:
  CProgress* progress_;
  uint64_t total_ = 0;
  bool aborted_ = false;
};

// The high byte, a point, and the two nibbles of the low byte as digits.
std::u16string ConverterVersionText(uint16_t version) {
  // 0x0412 becomes "4.12": 4 from the high byte, then 1 and 2 from the nibbles.
  return FormatStringW(u"Video converter version %u.%u%u", version >> 8, (version >> 4) & 0xF,
                       version & 0xF);
}

constexpr int32_t kWholeRange = 100;  // percent

// The encoding runs at normal priority, also in a process that runs above or below it; the
// process's own returns afterwards.
class NormalPriority {
 public:
  NormalPriority() : saved_(platform::GetProcessPriority()) {
    // changed_ stays false when the priority cannot be read, is normal already or cannot be set.
    // The destructor then leaves the process alone, and it reads saved_ only when there is a
    // value.
    changed_ = saved_ && *saved_ != platform::ProcessPriority::Normal &&
               platform::SetProcessPriority(platform::ProcessPriority::Normal);
  }
  ~NormalPriority() {
    if (changed_) platform::SetProcessPriority(*saved_);
  }
  NormalPriority(const NormalPriority&) = delete;
  NormalPriority& operator=(const NormalPriority&) = delete;

 private:
  std::optional<platform::ProcessPriority> saved_;
  bool changed_ = false;
};

}  // namespace

CVCDCompilation::CVCDCompilation(bool super_video_cd, CProgress* progress)
    : super_video_cd_(super_video_cd),
      cdi_folder_(JoinPath(platform::GetLibraryFolder(), kCdiFolderName)),
      iso_(progress, this) {
  // Read once and kept, because GetCDiConfig() gives out a pointer into this text. Without the
  // file the text is empty.
  cdi_config_ = ReadWholeFile(JoinPath(cdi_folder_, kCdiConfigName));
}

CVCDCompilation::~CVCDCompilation() {
  // The generator was created with pointers to this object and to content_, so it is released
  // before either of them goes.
  ReleaseContentGenerator();
  content_.reset();
}

void CVCDCompilation::ReleaseContentGenerator() {
  if (generator_) generator_->Release();
  generator_ = nullptr;
}

CAbstractMediaItem* CVCDCompilation::GetListItem(int32_t index) const {
  return index >= 0 && index < GetListItemCount() ? items_[static_cast<size_t>(index)].get()
                                                  : nullptr;
}

// An index equal to the count appends. The item is taken by value, so a refused one is destroyed
// here and a caller's raw pointer to it is then dead.
bool CVCDCompilation::InsertItemAt(int32_t index, std::unique_ptr<CAbstractMediaItem> item) {
  if (!item || index < 0 || index > GetListItemCount()) return false;
  items_.insert(items_.begin() + index, std::move(item));
  return true;
}

std::unique_ptr<CAbstractMediaItem> CVCDCompilation::RemoveItemAt(int32_t index) {
  if (!GetListItem(index)) return nullptr;
  std::unique_ptr<CAbstractMediaItem> item = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  return item;
}

bool CVCDCompilation::IsVideoKind(const CAbstractMediaItem& item) const {
  // The cast is there because IsSupported() is not a const method. This one answer decides what
  // counts as a video in the counts, in GetVideoItem() and in the numbering of tracks.
  return const_cast<CAbstractMediaItem&>(item).IsSupported();
}

CAbstractMediaItem* CVCDCompilation::GetVideoItem(int32_t index) const {
  for (const auto& item : items_) {
    // The index goes down at videos only, since the second operand is not evaluated for other
    // items. In a list of picture, video A, video B, index 1 passes the picture, drops to 0 at A
    // and returns B.
    if (IsVideoKind(*item) && index-- == 0) return item.get();
  }
  return nullptr;
}

CVCDItem* CVCDCompilation::GetVCDItem(int32_t index) const {
  CAbstractMediaItem* item = GetVideoItem(index);
  return item && item->IsKindOf(ItemKind::VideoCdItem) ? static_cast<CVCDItem*>(item) : nullptr;
}

void CVCDCompilation::SetVideoStandard(VideoStandard standard) {
  standard_ = standard;
  for (const auto& item : items_) {
    if (item->IsKindOf(ItemKind::VideoItem)) {
      static_cast<CAbstractVideoItem&>(*item).SetVideoStandard(standard);
    }
  }
}

bool CVCDCompilation::CheckStreamInfo(const MpegStreamInfo* info, uint32_t* problems) const {
  *problems = 0;
  // No information gives false with no problem bits, which tells this case from a stream that was
  // checked and refused.
  if (!info) return false;
  *problems = vorx::CheckStreamInfo(*info, super_video_cd_);
  return *problems == 0;
}

void CVCDCompilation::PrepareCDiApplication(int32_t option) {
  if (!super_video_cd_) {
    DataSettings& settings = iso_.settings();
    settings.iso_texts.system = kCdiSystem;
    settings.iso_texts.application = kCdiApplication;
    // The 1 taken off leaves out the terminating zero, which std::end() of a character array
    // includes.
    settings.wide_texts.system = std::u16string(std::begin(kCdiSystem), std::end(kCdiSystem) - 1);
    settings.wide_texts.application =
        std::u16string(std::begin(kCdiApplication), std::end(kCdiApplication) - 1);
  }
  if (generator_) generator_->PrepareCDiApplication(option);
}

bool CVCDCompilation::CreateContentGenerator() {
  // The converter, the module and the generator are made on the first call and kept, so a later
  // call returns the same generator. If the module or its function is missing, factory stays null
  // and the error entry follows.
  if (!content_) content_ = CreateCompilationContentConverter(iso_);
  vcd_engine::CreateContentGeneratorFunction* factory = nullptr;
  if (!generator_) {
    if (!engine_) engine_ = platform::Module::Load(kVideoCdEngineModule);
    factory = engine_.Find<vcd_engine::CreateContentGeneratorFunction>(
        vcd_engine::kCreateContentGeneratorName);
  }
  if (factory) generator_ = factory(this, content_.get());
  if (generator_) return true;
  // Dropping the module lets a later call try to load it again.
  engine_ = {};
  AddVisibleError(
      u"The Video CD engine (kelvcdengine) is not installed, so no Video CD can be "
      u"laid out.");
  return false;
}

bool CVCDCompilation::BuildContent() {
  // Both kinds of disc keep their files in a Mode 2 data track, whose records carry the
  // attributes of the extended architecture.
  iso_.SetMode2(true);
  // Players look the descriptor files up by their names with the version.
  iso_.SetIsoVersionExtension(true);
  return CreateContentGenerator() && generator_->BuildContent();
}

void CVCDCompilation::ChainItems() {
  if (GetVideoCount() == 0 && !dummy_) {
    auto dummy = std::make_unique<CVCDDummyItem>();
    // The placeholder's ScanSource() sets its track up and answers false, so the result is not
    // looked at.
    dummy->ScanSource();
    // The raw pointer is taken before the item moves into the list. Should the insertion be
    // refused, the item is destroyed, and dummy_ must not keep pointing to it.
    dummy_ = dummy.get();
    if (!InsertItemAt(GetListItemCount(), std::move(dummy))) dummy_ = nullptr;
  }
  // The data track is track 1.
  constexpr int32_t kFirstVideoTrack = 2;
  // Counted after the placeholder may have come in, so that it is linked and numbered like any
  // video.
  const int32_t videos = GetVideoCount();
  for (int32_t k = 0; k < videos; ++k) {
    CAbstractMediaItem* item = GetVideoItem(k);
    // Past the last video this is null, which ends the chain and also clears a link that an
    // earlier order of the items left behind.
    item->SetNextItem(GetVideoItem(k + 1));
    if (item->IsKindOf(ItemKind::VideoCdItem)) {
      *static_cast<CVCDFileItem&>(*item).GetTrackNumberRef() =
          static_cast<uint16_t>(k + kFirstVideoTrack);
    }
  }
}

std::vector<CVCDFileItem*> CVCDCompilation::ItemsToEncode() const {
  std::vector<CVCDFileItem*> items;
  for (const auto& item : items_) {
    if (IsVideoKind(*item) && item->IsKindOf(ItemKind::VideoCdItem)) {
      auto& video = static_cast<CVCDFileItem&>(*item);
      if (video.NeedsEncoding()) items.push_back(&video);
    }
  }
  return items;
}

bool CVCDCompilation::EncodeVideos(CProgress* progress) {
  // The cleanup after a failure goes over this same list. With nothing to encode, the progress is
  // not touched and the converter module is not asked for its version.
  const std::vector<CVCDFileItem*> items = ItemsToEncode();
  if (items.empty()) return true;
  if (progress) {
    progress->SetPhase(BurnPhase::EncodingPictures);
    progress->SetProgress(0, kWholeRange);
  }
  AddTextError(ConverterVersionText(CVideoConverterModule::OfProcess().GetVersion()));
  const auto count = static_cast<int32_t>(items.size());
  bool encoded = true;
  EncodingProgress relay(progress);
  {
    const NormalPriority normal;
    for (int32_t k = 0; k < count && encoded; ++k) {
      if (progress) progress->ReportObject(items[k]);
      // Each video ends where the next one starts, so the integer division leaves no gap: three
      // videos get 0 to 33, 33 to 66 and 66 to 100. An abort is looked at after each video too,
      // and turns even a finished encoding into a failure.
      encoded = items[k]->Encode(&relay, k * kWholeRange / count, (k + 1) * kWholeRange / count) &&
                !relay.IsAborted();
    }
    if (progress) progress->Finish();
  }
  if (!encoded) {
    for (CVCDFileItem* item : items) item->DeleteTemporaryFile();
  }
  return encoded;
}

std::u16string CVCDCompilation::GetGeneratorLibraryName(const CTransferSettings* settings,
                                                        CProgress* progress) {
  // An empty name means failure, abort or a missing generator. Encoding comes first, before the
  // engine prepares anything from the items.
  if (!EncodeVideos(progress) || !generator_) return {};
  generator_->Prepare();
  // The placeholder has to be in the list and the track numbers have to be set before the engine
  // is told that the items are chained.
  ChainItems();
  PrepareCDiApplication(0);
  generator_->AfterItemsChained();
  if (super_video_cd_) LogCompatibilityOptions();
  return PrepareIsoGenerator(settings, progress) ? kIsoGeneratorModule : std::u16string();
}

void CVCDCompilation::LogCompatibilityOptions() {
  AddTextError(std::u16string(u"Super Video CD compatibility options:\nVideos directory: ") +
               (GetSvcdVideosInMpegav() ? u"MPEGAV" : u"MPEG2") +
               u"\nENTRIES.SVD File Identification: " +
               (GetSvcdEntriesIdSvd() ? u"ENTRYSVD" : u"ENTRYVCD"));
}

// The data part's generator writes the data track and places the MPEG tracks behind it, whatever
// file system the data part would have on its own.
bool CVCDCompilation::PrepareIsoGenerator(const CTransferSettings* settings, CProgress* progress) {
  return !iso_.GetGeneratorLibraryName(settings, progress).empty();
}

std::optional<CWriteProposal> CVCDCompilation::GetWriteProposal() {
  const std::optional<CWriteProposal> data = iso_.GetWriteProposal();
  // The data track is the first track of the disc, so without its mode there is nothing to
  // propose.
  if (!data || data->sessions.empty() || data->sessions.front().track_modes.empty()) {
    return std::nullopt;
  }
  CWriteProposal proposal{.media = DISC_MEDIA_TYPE::CD,
                          .mode_value = data->mode_value,
                          .incremental = IsIncrementalWrite()};
  CWriteProposalSession session;
  // The mode of the data track goes first, as track 1; the modes of the MPEG tracks follow in list
  // order.
  session.track_modes.push_back(data->sessions.front().track_modes.front());
  for (const auto& item : items_) {
    if (!item->IsKindOf(ItemKind::VideoCdItem)) break;
    TrackProperties track;
    item->GetTrackInfo(track);
    session.track_modes.push_back(track.mode);
  }
  proposal.sessions.push_back(std::move(session));
  return proposal;
}

bool CVCDCompilation::NotifyEndOfBurn() {
  for (const auto& item : items_) {
    if (item->IsKindOf(ItemKind::VideoCdItem))
      static_cast<CVCDFileItem&>(*item).DeleteTemporaryFile();
  }
  // The comparison needs dummy_ before it is reset. When it is null nothing is erased, since
  // InsertItemAt() lets no null item in. Resetting it allows ChainItems() to add a new placeholder
  // for the next burn.
  std::erase_if(items_, [this](const auto& item) { return item.get() == dummy_; });
  dummy_ = nullptr;
  return true;
}

CTransferItem* CVCDCompilation::GetItem(int32_t index) {
  // The further videos are reached from the first one through the links that ChainItems() sets.
  return index == 0 ? GetVideoItem(0) : nullptr;
}

vcd_engine::InterfaceBase* CVCDCompilation::GetInterface(int32_t id) {
  return id == vcd_engine::kMediaDescriptionId
             ? static_cast<vcd_engine::IVCDMediaDescription*>(this)
             : nullptr;
}

bool CVCDCompilation::GetFakeScanData() {
  return GetSettingInt(u"SVCDDoc", u"FakeScanData", kDefaultFakeScanData) != 0;
}

int32_t CVCDCompilation::GetMediaCount() {
  const int32_t count = GetListItemCount();
  // The placeholder is appended, so it is looked for at the end: three pictures and the
  // placeholder count as 3.
  return count > 0 && dummy_ && items_.back().get() == dummy_ ? count - 1 : count;
}

int32_t CVCDCompilation::GetVideoCount() {
  return static_cast<int32_t>(
      std::ranges::count_if(items_, [this](const auto& item) { return IsVideoKind(*item); }));
}

int32_t CVCDCompilation::GetIndexInKind(int32_t index) {
  const CAbstractMediaItem* item = GetListItem(index);
  if (!item) return -1;
  const bool video = IsVideoKind(*item);
  // The position is the number of items of the same kind in front of it. In a list of picture,
  // video, picture, the item at index 2 is picture 1. An index outside the list gives -1.
  return static_cast<int32_t>(
      std::count_if(items_.begin(), items_.begin() + index,
                    [&](const auto& other) { return IsVideoKind(*other) == video; }));
}

vcd_engine::IMediaItem* CVCDCompilation::GetMedia(int32_t index) {
  CAbstractMediaItem* item = GetListItem(index);
  // The placeholder is withheld here just as GetMediaCount() leaves it out of the count.
  if (!item || item == dummy_) return nullptr;
  return new CMediaItem(*item);
}

const char* CVCDCompilation::GetCDiConfig(int32_t* length) {
  // The length leaves out the terminating zero. The pointer is valid as long as the compilation
  // lives, and leads to an empty text when no configuration was read.
  if (length) *length = static_cast<int32_t>(cdi_config_.size());
  return cdi_config_.c_str();
}

}  // namespace vorx
