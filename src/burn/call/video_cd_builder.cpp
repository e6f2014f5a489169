// The builder of Video CDs and Super Video CDs.
#include <cstring>

#include "audiovideo/vcd/stream_checks.h"
#include "audiovideo/vcd/video_cd_compilation.h"
#include "audiovideo/vcd/video_encoding.h"
#include "burn/call/compilation_builder.h"
#include "compilation/tracks/track_proxies.h"
#include "core/errors/error_texts.h"
#include "core/versions/interface_version.h"
#include "core/versions/record_adapters.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// From this version on, the record holds a work folder with the items behind it; before it, the
// items start where the folder is now.
constexpr InterfaceVersion kFirstWithItemsBehindFolder{5, 5, 5, 3};
constexpr InterfaceVersion kFirstWithVideoStandard{6, 0, 0, 17};
// A CD's data track comes first, so 98 tracks are left for the MPEG files.
constexpr uint32_t kMaxVideoTracks = 98;
// This value in a record's pause means that the caller asks for none in particular; it becomes an
// invalid CRational, not a pause of zero.
constexpr int32_t kNoPause = -1;

bool Fail(std::u16string_view text, int32_t line) {
  AddTextError(text, kApiErrorSource, line);
  return false;
}

// The request and the record behind it are kept by reference and must outlive the builder. The
// finished compilation lives in the builder, so the pointer that Build returns is good only as
// long as the builder is.
class VideoCdBuilder final : public CompilationBuilder {
 public:
  explicit VideoCdBuilder(const BurnRequest& request)
      : request_(request), record_(*static_cast<const VORX_WRITE_VIDEO_CD*>(request.record)) {}

  uint32_t AdjustFlags(uint32_t flags) const override { return flags; }

  BuiltCompilation Build(BurnSettings& /*settings*/) override {
    // The count is checked before any item is read, so a bad count cannot lead the loop far beyond
    // the caller's array.
    if (record_.item_count > kMaxVideoTracks) {
      Fail(FormatStringW(u"%u videos were given, but a Video CD holds at most %u",
                         record_.item_count, kMaxVideoTracks),
           __LINE__);
      return {};
    }
    const VideoEncodingTarget target = Target();
    // The compilation is created here and not in the constructor, since its kind depends on the
    // target worked out from the record. The folder and the standard are set before the first item
    // goes in.
    compilation_.emplace(target.super_video_cd, request_.progress);
    compilation_->SetTemporaryFolder(target.temporary_folder);
    compilation_->SetVideoStandard(target.standard);
    for (uint32_t i = 0; i < record_.item_count; ++i) {
      if (!AddItem(Item(i), target)) return {};
    }
    if (record_.iso_track && !AddDataPart(*record_.iso_track)) return {};
    // The content is built last, when the videos and the optional data track are all in place.
    if (!compilation_->BuildContent()) {
      Fail(u"Failed to add VCD items to compilation", __LINE__);
      return {};
    }
    return {.compilation = &*compilation_};
  }

 private:
  // Older callers' items began where the work folder is now. There an item may lie off the
  // alignment that its pointers need on a 64-bit system, so it is copied out.
  VORX_VIDEO_ITEM Item(uint32_t index) const {
    // The caller's version decides the layout. For an older caller, item 2 starts 2 * sizeof item
    // bytes after the address of work_folder.
    if (ExpectedVersion() >= kFirstWithItemsBehindFolder) return record_.items[index];
    VORX_VIDEO_ITEM item;
    std::memcpy(&item,
                reinterpret_cast<const std::byte*>(&record_.work_folder) + index * sizeof item,
                sizeof item);
    return item;
  }

  VideoEncodingTarget Target() const {
    VideoEncodingTarget target{.super_video_cd = record_.super_video_cd != 0};
    // For an older caller these bytes belong to the first item, so they must not be read as a
    // folder; the target keeps its default.
    if (ExpectedVersion() >= kFirstWithItemsBehindFolder) {
      target.temporary_folder = VideoCDLayoutAdapter(record_).GetWorkFolder();
    }
    const int32_t standard = record_.video_standard;
    // Both an older caller and a value other than PAL or NTSC leave the target's default standard
    // in place, without an error.
    if (ExpectedVersion() >= kFirstWithVideoStandard &&
        (standard == VORX_VIDEO_PAL || standard == VORX_VIDEO_NTSC)) {
      target.standard = static_cast<VideoStandard>(standard);
    }
    return target;
  }

  bool AddItem(const VORX_VIDEO_ITEM& record, const VideoEncodingTarget& target) {
    if (record.kind != VORX_VIDEO_MPEG && record.kind != VORX_VIDEO_TO_ENCODE) {
      AddVisibleError(
          FormatStringW(u"A video of kind %d is neither MPEG nor to be encoded.", record.kind));
      return Fail(u"Failed to init media item", __LINE__);
    }
    const std::u16string name = VideoCDItemAdapter(record).GetFileName();
    std::unique_ptr<CVCDFileItem> item =
        MakeVideoItem(name, record.kind == VORX_VIDEO_TO_ENCODE, target);
    // The tests run from left to right: the source is scanned only if an item was made, and
    // validity is asked only after the scan.
    if (!item || !item->ScanSource() || !item->IsValid()) {
      return Fail(u"Failed to init media item", __LINE__);
    }
    item->SetPause(record.pause_blocks == kNoPause ? CRational::Invalid()
                                                   : CRational::FromFrames(record.pause_blocks));
    uint32_t problems = 0;
    // A mismatch is recorded as an exclamation and does not stop the build: the item is still
    // inserted below.
    if (!compilation_->CheckStreamInfo(&item->GetStreamInfo(), &problems)) {
      AddTextError(FormatStringW(u"The stream of %s is not as the disc asks (problems 0x%X)",
                                 name.c_str(), problems),
                   kApiErrorSource, __LINE__, ErrorIcon::Exclamation);
    }
    // Inserting at the current count appends, so the videos keep the order of the caller's record.
    // Ownership of the item passes on here, and it must not be used afterwards.
    if (!compilation_->InsertItemAt(compilation_->GetListItemCount(), std::move(item))) {
      return Fail(u"Failed to add media item", __LINE__);
    }
    return true;
  }

  // The caller's further files, beside the disc's own.
  bool AddDataPart(CVorxIsoTrack& track) {
    const CIsoTrackHolder holder(&track);
    if (compilation_->GetIsoPart().InitFromIsoTrack(*holder.Get(), nullptr)) return true;
    return Fail(u"Failed to init APIIsoCompilation", __LINE__);
  }

  const BurnRequest& request_;
  const VORX_WRITE_VIDEO_CD& record_;
  // Empty until Build has worked out the target.
  std::optional<CVCDCompilation> compilation_;
};

}  // namespace

std::unique_ptr<CompilationBuilder> MakeVideoCdBuilder(const BurnRequest& request) {
  return std::make_unique<VideoCdBuilder>(request);
}

}  // namespace vorx
