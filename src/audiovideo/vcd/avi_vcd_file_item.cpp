/*
 * Estimates a Video CD track for a video that has yet to be encoded, then encodes it and reads the
 * result. ScanSource() fills info_ with the values expected of the encoded stream and keeps an
 * estimated size. Encode() makes the MPEG file, sets encoded_ and has the base class scan it. That
 * flag is the switch: SizeInBlocks() answers the estimate while it is false, and GetReadPath()
 * names the encoded file once it is true.
 */
#include "audiovideo/vcd/avi_vcd_file_item.h"

#include "audiovideo/vcd/stream_checks.h"
#include "core/api/vorx_api.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr uint32_t kEncodedSampleRate = 44100;
constexpr uint32_t kLayer2 = 2;  // as the audio frame header codes Layer II
constexpr uint32_t kStereo = 0;
constexpr float kNtscFrameRate = 29.97f;
constexpr float kPalFrameRate = 25;

EncodingSettings SettingsOf(const VideoEncodingTarget& target) {
  return {.super_video_cd = target.super_video_cd,
          .ntsc = target.standard == VideoStandard::Ntsc,
          .encoding_value = target.quality,
          .temp_folder = target.temporary_folder.empty() ? GetVorxAPI().GetTempDirectory()
                                                         : target.temporary_folder};
}

// The item's scan progress, as the encoding reports to it.
class ScanProgressRelay final : public CProgress {
 public:
  explicit ScanProgressRelay(VideoScanProgress* progress) : progress_(progress) {}
  bool SetProgress(uint32_t done, uint32_t total) override {
    if (progress_ != nullptr) {
      progress_->SetTotal(total);
      progress_->SetValue(done);
    }
    // An abort is told through IsAborted(), not through this result.
    return false;
  }
  bool IsAborted() override { return progress_ != nullptr && progress_->IsAborted(); }

 private:
  VideoScanProgress* progress_;
};

}  // namespace

CAVIVCDFileItem::CAVIVCDFileItem(std::u16string_view path, int32_t options,
                                 const VideoEncodingTarget& target)
    : CVCDFileItem(path, options, ProbedByEncoder{}),
      target_(target),
      settings_(SettingsOf(target)),
      encoding_(std::u16string(GetName())) {}

std::unique_ptr<CAbstractMediaItem> CAVIVCDFileItem::Clone() const {
  // The copy starts unscanned and not encoded: neither the estimate nor the encoded file goes with
  // it.
  auto copy = std::make_unique<CAVIVCDFileItem>(GetName(), GetVideoOption(), target_);
  copy->SetPause(GetPause());
  return copy;
}

// Changes info_ only; target_ and settings_ keep the standard given to the constructor.
void CAVIVCDFileItem::SetVideoStandard(VideoStandard standard) {
  const FrameSize size = GetFrameSize(target_.super_video_cd, standard);
  info_.width = size.width;
  info_.height = size.height;
  info_.frame_rate = standard == VideoStandard::Ntsc ? kNtscFrameRate : kPalFrameRate;
}

bool CAVIVCDFileItem::ScanSource() {
  // Set before the scan, so that a failed one leaves the front margin as the size.
  estimated_blocks_ = kFrontMargin;
  SetVideoStandard(target_.standard);
  // Both streams count as listed until the scan tells whether there is video; audio_listed stays
  // true.
  info_.audio_listed = info_.video_listed = true;
  EncodingEstimate estimate;
  if (!encoding_.Scan(settings_, &estimate)) return false;
  info_.video_listed = estimate.has_video;
  info_.sample_rate = kEncodedSampleRate;
  info_.layer = kLayer2;
  info_.channel_mode = kStereo;
  info_.mpeg2 = target_.super_video_cd;
  estimated_blocks_ = estimate.size_in_blocks;
  return true;
}

uint32_t CAVIVCDFileItem::SizeInBlocks() const {
  return encoded_ ? CVCDFileItem::SizeInBlocks() : estimated_blocks_;
}

std::u16string_view CAVIVCDFileItem::GetReadPath() const {
  return encoded_ ? std::u16string_view(encoding_.output_file()) : CVCDFileItem::GetReadPath();
}

bool CAVIVCDFileItem::Encode(VideoScanProgress* progress, int32_t first_percent,
                             int32_t last_percent) {
  // The disc's frame size stays what the compilation set, whatever the encoded file declares.
  struct FrameSizeKeeper {
    MpegStreamInfo& info;
    const uint32_t width = info.width;
    const uint32_t height = info.height;
    ~FrameSizeKeeper() {
      info.width = width;
      info.height = height;
    }
  } keeper{info_};
  ScanProgressRelay relay(progress);
  // Cleared first, so that an encoding that fails or is aborted leaves the item on its estimate.
  encoded_ = false;
  if (encoding_.Encode(relay, first_percent, last_percent, settings_) != EncodingOutcome::Encoded) {
    return false;
  }
  // Set before the scan, because GetReadPath() names the encoded file only with this flag set.
  encoded_ = true;
  const uint32_t estimate = estimated_blocks_;
  if (!CVCDFileItem::ScanSource(progress)) return false;
  AddTextError(FormatStringW(u"Actual size: %d blocks", info_.sector_count));
  // This is a ratio, not a percentage: 1200 sectors against an estimate of 1000 give 1.2. An
  // estimate of 0 gives 0.0 instead of a division by zero.
  AddTextError(
      FormatStringW(u"The generated Video file is %f of the evaluated size\n",
                    estimate == 0 ? 0.0 : static_cast<double>(info_.sector_count) / estimate));
  return true;
}

}  // namespace vorx
