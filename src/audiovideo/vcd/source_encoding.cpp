/*
 * Estimates what a source file will take up as a Video CD or Super Video CD track, and encodes it
 * into a temporary file through a plug-in. Scan() comes first: it selects the encoder, which
 * Encode() requires, and stores the estimate that the log repeats. Encode() runs the plug-in on a
 * worker thread while the calling thread passes progress one way and an abort the other. Each of
 * the two ends with the source closed, and the output stays until DeleteTempFile() or the next
 * Encode().
 */
#include "audiovideo/vcd/source_encoding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "audiovideo/vcd/avi_vcd_file_item_error.h"
#include "foundation/files/temp_files.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "support/errors/text_error.h"
#include "support/threads/worker_thread.h"

namespace vorx {
namespace {

using namespace video;

constexpr int32_t kCdFramesPerSecond = 75;
// Sectors in front of the stream in a Video CD track.
constexpr uint32_t kFrontMarginBlocks = 30;
constexpr char16_t kTempPrefix[] = u"VRNENC";
constexpr Milliseconds kProgressInterval{100};
// A Super Video CD's whole stream at the encoding value 300, in bit/s, and what its video keeps
// of it once the overheads of audio, packets, packs and the system are taken off in turn.
constexpr int64_t kSuperVideoCdStreamRate = 2600000;
constexpr int32_t kSuperVideoCdRateBase = 300;
// Each one is a divisor, so the last, being below 1, raises the rate a little. All four turn
// 2600000 into about 2500500 bit/s.
constexpr std::array kSuperVideoCdOverheads = {1.036811, 1.014738, 1.002948, 0.985404};
constexpr int32_t kSuperVideoCdAudioRate = 224;  // kbit/s at the encoding value 300
constexpr std::array kLayer2Rates = {32,  48,  56,  64,  80,  96,  112,
                                     128, 160, 192, 224, 256, 320, 384};

// What the plug-in reports from its own thread, taken by the thread that waits.
class EncodingCallback final : public IEncoderCallback {
 public:
  // Clamped so that an odd report cannot move the progress out of the range that the caller gave
  // to Encode().
  void Progress(int32_t percent) override { percent_ = std::clamp(percent, 0, 100); }
  bool IsAlive() override { return true; }
  bool IsAborted() override { return aborted_; }

  int32_t percent() const { return percent_; }
  void Abort() { aborted_ = true; }

 private:
  std::atomic<int32_t> percent_{0};
  std::atomic<bool> aborted_{false};
};

// Whether `path` and its terminating zero fit into a work-file field; copies it when they do.
bool CopyWorkPath(const std::u16string& path, char16_t (&field)[kWorkPathLength]) {
  // The longest path that fits has kWorkPathLength - 1 characters; the zeros filled in below end
  // it. An empty path, which stands for a file that was not created, is refused too.
  if (path.empty() || path.size() >= kWorkPathLength) return false;
  std::fill(std::begin(field), std::end(field), u'\0');
  path.copy(field, path.size());
  return true;
}

std::u16string_view YesNo(uint8_t flag) { return flag ? u"yes" : u"no"; }

}  // namespace

// The answer is in bit/s, while the audio rate below is in kbit/s. The product is formed in 64
// bits, since 300 x 2600000 already exceeds an int32_t.
int32_t SuperVideoCdVideoBitRate(int32_t encoding_value) {
  double rate =
      static_cast<double>(encoding_value * kSuperVideoCdStreamRate / kSuperVideoCdRateBase);
  for (double overhead : kSuperVideoCdOverheads) rate /= overhead;
  return static_cast<int32_t>(rate);
}

// Rounds down: 300 gives 224, 200 gives 149. The result need not be a Layer II rate, so Encode()
// passes it through NearestLayer2Rate(), which makes 160 of 149.
int32_t SuperVideoCdAudioBitRate(int32_t encoding_value) {
  return encoding_value * kSuperVideoCdAudioRate / kSuperVideoCdRateBase;
}

int32_t NearestLayer2Rate(int32_t kbit) {
  int32_t nearest = kLayer2Rates.front();
  for (int32_t rate : kLayer2Rates) {
    // A tie keeps the earlier, lower rate: 176 lies between 160 and 192 and gives 160. Values
    // outside the table end at 32 or 384.
    if (std::abs(rate - kbit) < std::abs(nearest - kbit)) nearest = rate;
  }
  return nearest;
}

uint32_t EstimateSizeInBlocks(bool mpeg2, int32_t encoding_value, uint32_t playing_time) {
  // A Video CD plays one block per CD frame, so a minute is 4500 + 30 = 4530 blocks. Otherwise the
  // encoding value counts KB/s at half a block per KB: 300 over the same minute gives 300 x 60 x
  // 0.5 + 30 = 9030.
  if (!mpeg2) return playing_time + kFrontMarginBlocks;
  return static_cast<uint32_t>(static_cast<double>(encoding_value) * playing_time /
                                   kCdFramesPerSecond * 0.5 +
                               kFrontMarginBlocks);
}

SourceEncoding::~SourceEncoding() { CloseSource(); }

void SourceEncoding::CloseSource() {
  // The flag pairs each close with an open, so this may be called at any time and more than once.
  if (source_open_ && encoder_) encoder_->CloseSource();
  source_open_ = false;
}

bool SourceEncoding::Scan(const EncodingSettings& settings, EncodingEstimate* estimate) {
  if (!encoder_) encoder_ = SelectEncoderModule(source_);
  if (!encoder_) return false;
  // An open source left from before is closed first, so that opens do not pile up in the plug-in.
  CloseSource();
  if (const EncoderResult opened = encoder_->OpenSource(source_.c_str());
      opened != EncoderResult::Ok) {
    AddEncodingError(static_cast<int32_t>(opened), source_);
    return false;
  }
  source_open_ = true;
  MediaInfo info{};
  const EncoderResult described = encoder_->GetMediaInfo(sizeof info, &info);
  // Closed before the result is looked at, so that success and failure both release the source.
  CloseSource();
  if (described != EncoderResult::Ok) {
    AddEncodingError(static_cast<int32_t>(described), source_);
    return false;
  }
  // A rate of 0 from the file would be divided by.
  const double playing_time =
      static_cast<double>(info.frame_count) * kCdFramesPerSecond / info.frame_rate;
  // Tested before the conversion to uint32_t, which is undefined for a value out of range. The
  // negated comparison also catches a rate that is not a number. 750 frames at 25 Hz pass with
  // 2250 CD frames, which is 30 s.
  if (!(info.frame_rate > 0) || !std::isfinite(playing_time) || playing_time > UINT32_MAX) {
    AddEncodingError(EncodingError::NoFrameRate, source_);
    return false;
  }
  estimate_ = EncodingEstimate{
      .has_video = info.has_video != 0,
      .frame_count = info.frame_count,
      .frame_rate = info.frame_rate,
      .playing_time = static_cast<uint32_t>(playing_time),
  };
  // Filled in last because it needs the playing time in whole CD frames.
  estimate_.size_in_blocks = EstimateSizeInBlocks(settings.super_video_cd, settings.encoding_value,
                                                  estimate_.playing_time);
  *estimate = estimate_;
  return true;
}

void SourceEncoding::LogEncodingStart(const EncodingParameters& parameters, uint64_t source_size,
                                      int32_t encoding_value) {
  std::u16string text = u"Encoding " + source_ + u" to " + output_ + u"\n";
  text += FormatStringW(u"ScalingType: %d Video: %s Audio: %s\n", parameters.target,
                        YesNo(parameters.video), YesNo(parameters.audio));
  text += FormatStringW(u"File size: %I64u bytes\n", source_size);
  MediaInfo info{};
  // Needs the source open, as it is when Encode() calls this. A failure changes only the text, not
  // the encoding.
  if (encoder_->GetMediaInfo(sizeof info, &info) != EncoderResult::Ok) {
    text += u"Cannot get information about the source file !";
  } else {
    text += FormatStringW(u"Resolution: %dx%d %f Hz\nFrames: %u", info.width, info.height,
                          info.frame_rate, info.frame_count);
  }
  AddTextError(text);
  // The size is logged without the front margin, so an estimate of 4530 blocks shows as 4500.
  AddTextError(
      FormatStringW(u"Playing time: %f s\nRequested rate: %d KB/s\niVideoRate=%d\niAudioRate=%d\n"
                    u"Estimated size: %d blocks",
                    static_cast<double>(estimate_.playing_time) / kCdFramesPerSecond,
                    encoding_value, parameters.video_bit_rate, parameters.audio_bit_rate,
                    estimate_.size_in_blocks - kFrontMarginBlocks));
}

EncodingOutcome SourceEncoding::Encode(CProgress& progress, int32_t start, int32_t end,
                                       const EncodingSettings& settings) {
  // The output of an earlier run goes first, since its name is about to be overwritten and the
  // file could no longer be found.
  DeleteTempFile();
  output_ = CreateEmptyTempFile(settings.temp_folder, kTempPrefix);
  if (output_.empty()) {
    AddEncodingError(EncodingError::NoTempFile, source_);
    return EncodingOutcome::Failed;
  }
  if (!encoder_) {
    AddEncodingError(EncodingError::NotScanned, source_);
    return EncodingOutcome::Failed;
  }
  if (!source_open_) {
    encoder_->OpenSource(source_.c_str());
    source_open_ = true;
  }
  // Whatever happens from here on, the plug-in's hold on the source ends with the encoding.
  struct SourceCloser {
    SourceEncoding& encoding;
    ~SourceCloser() { encoding.CloseSource(); }
  } source_closer{*this};

  EncodingParameters parameters{};
  // The plug-in's own values are the starting point. For a Video CD its video rate stays as it is,
  // and its audio rate is only moved to the nearest Layer II rate.
  if (const EncoderResult result = encoder_->GetEncodingParameters(sizeof parameters, &parameters);
      result != EncoderResult::Ok) {
    AddEncodingError(static_cast<int32_t>(result), source_);
    return EncodingOutcome::Failed;
  }
  parameters.tv_standard = settings.ntsc ? TvStandard::Ntsc : TvStandard::Pal;
  parameters.target =
      settings.super_video_cd ? EncodingTarget::SuperVideoCd : EncodingTarget::VideoCd;
  parameters.scaling = kScaleToFrame;
  if (settings.super_video_cd) {
    parameters.video_bit_rate = SuperVideoCdVideoBitRate(settings.encoding_value);
    parameters.audio_bit_rate = SuperVideoCdAudioBitRate(settings.encoding_value);
  }
  parameters.audio_bit_rate = NearestLayer2Rate(parameters.audio_bit_rate);

  // The parameters hold mere copies of the two paths, so these objects have to live until the
  // encoder has finished.
  const ScopedTempFile first_work(CreateEmptyTempFile(settings.temp_folder, kTempPrefix));
  const ScopedTempFile second_work(CreateEmptyTempFile(settings.temp_folder, kTempPrefix));
  if (!CopyWorkPath(first_work.path(), parameters.work_file[0]) ||
      !CopyWorkPath(second_work.path(), parameters.work_file[1])) {
    AddEncodingError(EncodingError::NoTempFile, source_);
    return EncodingOutcome::Failed;
  }

  EncodingCallback callback;
  struct CallbackRemover {
    IMpegEncoder* encoder;
    // Declared after the callback and so destroyed before it: the plug-in lets go of the pointer
    // while the object still exists.
    ~CallbackRemover() { encoder->SetCallback(nullptr); }
  } callback_remover{encoder_.get()};
  encoder_->SetCallback(&callback);
  platform::FileFacts facts;
  const uint64_t source_size =
      platform::QueryFile(source_, &facts) == platform::kSuccess ? facts.size : 0;
  LogEncodingStart(parameters, source_size, settings.encoding_value);

  // Written by the worker and read only after the wait has reported its end, so it needs no lock.
  EncoderResult result = EncoderResult::Ok;
  WorkerThread worker(u"VideoEncoder",
                      [&] { result = encoder_->Encode(output_.c_str(), &parameters); });
  if (!worker.StartThread()) return EncodingOutcome::Failed;
  // The plug-in's reports reach the progress object on this thread.
  const int32_t width = end - start;
  // Differs from every clamped percentage, so the first call reports even 0.
  int32_t reported = -1;
  const auto relay = [&] {
    if (callback.percent() == reported) return;
    reported = callback.percent();
    // Multiplies before it divides, or whole-number division would lose every step below 100. From
    // 20 to 80, a report of 50 gives 20 + 60 x 50 / 100 = 50.
    progress.SetProgress(static_cast<uint32_t>(start + width * reported / 100), 100);
  };
  do {
    relay();
    // Only raises a flag that the plug-in has to ask for. The loop goes on until the thread has
    // ended, because the thread uses this function's locals.
    if (progress.IsAborted()) callback.Abort();
    progress.Update();
  } while (!worker.WaitForThreadEnd(kProgressInterval));
  // Passes on what was reported after the loop's last look.
  relay();
  // An abort outranks the result, even when the encoder finished without an error.
  const bool aborted = callback.IsAborted() || progress.IsAborted();
  AddTextError(u"Encoding done");
  if (aborted) return EncodingOutcome::Aborted;
  if (result != EncoderResult::Ok || worker.HasFailed()) {
    AddEncodingError(static_cast<int32_t>(result), source_);
    return EncodingOutcome::Failed;
  }
  return EncodingOutcome::Encoded;
}

void SourceEncoding::DeleteTempFile() {
  if (output_.empty()) return;
  platform::RemoveFile(output_);
  AddTextError(FormatStringW(u"Temporary file %s deleted\n", output_));
  // An empty name means that there is no file, so a second call does nothing.
  output_.clear();
}

}  // namespace vorx
