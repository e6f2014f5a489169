/*
 * Turns an MPEG file into the Mode 2 sectors of a Video CD track and answers what the engine asks
 * about its streams. ScanSource() has to succeed first: it fills info_ and leaves a prepared
 * reader that has no file. Open() gives that reader a file, Read() then delivers the sectors in
 * order from sector_index_, with empty margins around the MPEG data, and Close() takes the file
 * away again. The content byte, the I-frame list and the conversions of time draw on info_. The
 * placeholder item has no file and reads as zeros.
 */
#include "audiovideo/vcd/video_cd_item.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "audiovideo/vcd/mpeg_filter.h"
#include "audiovideo/vcd/mpeg_scanner.h"
#include "audiovideo/vcd/mpeg_simple_reader.h"
#include "audiovideo/vcd/video_encoding.h"
#include "formats/mpeg/program_stream.h"
#include "foundation/files/portable_file.h"
#include "platform/file_system.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr uint8_t kDataControl = 4;  // of the Q sub-channel

// A CD-XA sub-header: file number, channel, submode, coding information; written twice.
constexpr size_t kSubHeaderSize = 4;
constexpr size_t kSubHeadersSize = 2 * kSubHeaderSize;
constexpr size_t kSectorTailSize = 4;
enum SubMode : uint8_t {
  kEndOfRecord = 0x01,
  kVideoData = 0x02,
  kAudioData = 0x04,
  kData = 0x08,
  kForm2 = 0x20,
  kRealTime = 0x40,
  kEndOfFile = 0x80,
};
enum CodingInfo : uint8_t {
  kMpeg1Video = 0x0F,
  kMpeg1Audio = 0x7F,
  kMpeg2Stream = 0x80,
};
// The last blocks of the rear margin carry an empty sub-header; the one before them ends the file.
constexpr uint32_t kEndOfFileFromEnd = 5;

// The content byte of a track (Video CD 2.0 INFO.VCD, Super Video CD TRACKS.SVD).
enum ContentBits : uint8_t {
  kSecondAudio = 0x01,
  kAudio = 0x02,
  kAudioWithThird = 0x03,
  kVideo = 0x18,
  kPalVideo = 0x1C,
  kBothPrivateAudio = 0x40,
  kOnePrivateAudio = 0x80,
  kAllPrivateAudio = 0xC0,
};
constexpr uint32_t kPalHeight = 576;

// A nominal size, not a measured one: TimeToBytes() and BytesToTime() must share it to be each
// other's inverse.
constexpr uint32_t kBytesPerVideoFrame = 8192;
constexpr std::array<uint8_t, 4> kPackStart = {0, 0, 1, mpeg::kPack};
constexpr std::array<char, 4> kRiff = {'R', 'I', 'F', 'F'};
constexpr std::array<char, 4> kCdxa = {'C', 'D', 'X', 'A'};
constexpr uint32_t kRiffFormOffset = 8;

}  // namespace

uint8_t CVCDItem::GetContentByte() {
  const StreamsSeen& seen = info_.streams;
  uint8_t content = 0;
  // The parts are joined by OR: video of 576 lines with one audio stream gives 0x1C | 0x02 = 0x1E.
  if (seen.Has(MpegStream::Video)) content = info_.height == kPalHeight ? kPalVideo : kVideo;
  if (seen.Has(MpegStream::Audio)) {
    // The value for the third audio stream, 0x03, already contains the bit of the second one, so
    // the line for the second changes nothing after it.
    content |= seen.Has(MpegStream::ThirdAudio) ? kAudioWithThird : kAudio;
  }
  if (seen.Has(MpegStream::SecondAudio)) content |= kSecondAudio;
  const bool first = seen.Has(MpegStream::PrivateAudio);
  const bool second = seen.Has(MpegStream::SecondPrivateAudio);
  // The top two bits form one code and not two flags: 0x80 stands for one private audio stream,
  // 0x40 for two and 0xC0 for three.
  if (first && second && seen.Has(MpegStream::ThirdPrivateAudio)) {
    content |= kAllPrivateAudio;
  } else if (first && second) {
    content |= kBothPrivateAudio;
  } else if (first || second) {
    content |= kOnePrivateAudio;
  }
  return content;
}

vcd_engine::InterfaceBase* CVCDItem::GetInterface(int32_t id) {
  return id == vcd_engine::kMediaItemId || id == vcd_engine::kVideoItemId ? this : nullptr;
}

uint32_t CVCDItem::GetIFrameCount() { return static_cast<uint32_t>(info_.iframes.entries.size()); }

uint32_t CVCDItem::GetIFrameSector(uint32_t index) {
  return index < info_.iframes.entries.size() ? info_.iframes.entries[index].sector : 0;
}

uint32_t CVCDItem::GetIFrameTime(uint32_t index) {
  return index < info_.iframes.entries.size() ? info_.iframes.entries[index].time : 0;
}

// Sets the path and the track description without touching the disk. The other constructors build
// on it, and the placeholder uses it as it is.
CVCDFileItem::CVCDFileItem(std::u16string_view path, NoFile) : path_(path) {
  SetTrackDescription();
}

CVCDFileItem::CVCDFileItem(std::u16string_view path, int32_t options)
    : CVCDFileItem(path, NoFile{}) {
  options_ = options;
}

CVCDFileItem::CVCDFileItem(std::u16string_view path, int32_t options, ProbedByEncoder)
    : CVCDFileItem(path, options) {
  // Without an encoder plug-in every file fails the probe; that is no error of the item.
  ScopedErrorRollback probe_errors;
  std::optional<VideoProbe> probe = ProbeVideo(path_);
  if (!probe) {
    const std::u16string short_path = platform::ShortPath(path_);
    if (!short_path.empty() && short_path != path_) {
      // A second try with the short form of the path, when there is a different one. path_ changes
      // only if that probe succeeds, so the item keeps a form that the probe accepted.
      probe = ProbeVideo(short_path);
      if (probe) path_ = short_path;
    }
  }
  if (probe) probed_frames_ = probe->frame_count;
}

CVCDFileItem::~CVCDFileItem() = default;

bool CVCDFileItem::LooksLikeProgramStream(std::u16string_view path) {
  CPortableFile file(path, OpenMode::Read);
  std::array<uint8_t, kRiffFormOffset + kCdxa.size()> head{};
  uint32_t read = 0;
  // Four bytes are enough to recognise a bare stream, so a shorter read than the full 12 bytes (8
  // + 4) is refused only by the RIFF test below.
  if (file.Read(head.data(), head.size(), &read) != kFileOk || read < kPackStart.size()) {
    return false;
  }
  if (std::equal(kPackStart.begin(), kPackStart.end(), head.begin())) return true;
  // A RIFF file of the form CDXA, which is how a Video CD's tracks appear when they are copied as
  // files. The RIFF size in bytes 4 to 7 is not looked at.
  return read == head.size() && std::memcmp(head.data(), kRiff.data(), kRiff.size()) == 0 &&
         std::memcmp(head.data() + kRiffFormOffset, kCdxa.data(), kCdxa.size()) == 0;
}

void CVCDFileItem::SetTrackDescription() {
  TrackProperties track;
  track.control = kDataControl;
  // Both modes are the same because Read() delivers finished sectors of 2336 bytes, sub-headers
  // included.
  track.mode = track.source_mode = TRM_DATA_MODE2_2336;
  track.block_size = kSectorSize;
  track.last_index = 1;
  track.index_blocks[0] = kStandardPauseBlocks;
  SetTrackInfo(track);
}

std::unique_ptr<CAbstractMediaItem> CVCDFileItem::Clone() const {
  // The copy takes the path, the options and the pauses, but neither the scan's results nor the
  // reader. It has to be scanned before Open() accepts it.
  auto copy = std::make_unique<CVCDFileItem>(path_, options_);
  copy->pause_ = pause_;
  copy->last_pause_ = last_pause_;
  return copy;
}

bool CVCDFileItem::ScanSource() { return ScanSource(nullptr); }

bool CVCDFileItem::ScanSource(VideoScanProgress* progress) {
  auto file = std::make_unique<CPortableFile>(GetReadPath(), OpenMode::Read);
  if (file->GetError() != kFileOk || file->GetSize(&file_size_) != kFileOk) {
    AddVisibleError(u"The video file cannot be read: " + path_);
    return false;
  }
  auto reader = std::make_unique<MpegSimpleReader>(file.get());
  // An index that the reader had to repair counts as a failure too.
  const bool indexed = reader->Prepare(progress) && !reader->WasRepaired();
  // An abort is looked at before the result, so that it leaves no error entry about the file.
  if (progress && progress->IsAborted()) return false;
  if (!indexed) {
    // Cut blindly, the file would burn as noise: it must be an MPEG program stream whose packs
    // lie no further apart than a sector holds.
    AddVisibleError(
        u"The video file is no MPEG program stream whose packs fit Video CD "
        u"sectors: " +
        path_);
    return false;
  }
  MpegScanner scanner(*reader);
  scanner.Scan(progress, /*full=*/true);
  if (progress && progress->IsAborted()) return false;
  info_ = scanner.info();
  // The plain scan is good enough when it found a picture size and a sample rate and, for MPEG-1,
  // when a system header lists both audio and video. An MPEG-1 file whose audio is not listed is
  // scanned again through the filter.
  const bool kept = (info_.mpeg2 || (info_.audio_listed && info_.video_listed)) &&
                    info_.width != 0 && info_.sample_rate != 0;
  if (!kept && !ScanThroughFilter(*file, *reader->GetSectorCount(), progress)) return false;
  // These have to follow the scan through the filter, which replaces info_ as a whole. The streams
  // come from the reader, which also serves Read().
  for (size_t s = 0; s < static_cast<size_t>(MpegStream::Count); ++s) {
    if (reader->HasStream(static_cast<MpegStream>(s)))
      info_.streams.Set(static_cast<MpegStream>(s));
  }
  info_.system_header_flag = reader->GetSystemHeaderFlag();
  // Durations and the conversions between time and bytes calculate with this rate, so a file
  // without one is refused here.
  if (info_.frame_rate == 0) {
    AddVisibleError(u"The MPEG file names no frame rate of its video: " + path_);
    return false;
  }
  // The reader outlives the local file and must let go of it; Open() attaches another. reader_ is
  // set last, so Open() refuses an item that was never scanned with success.
  reader->Attach(nullptr);
  reader_ = std::move(reader);
  return true;
}

bool CVCDFileItem::ScanThroughFilter(PFile& file, uint32_t sectors, VideoScanProgress* progress) {
  // The stream as the sectors of a track would hold it, one packet each. The track is still read
  // as the file lies, and players expect each of an MPEG-1 track's streams listed by a system
  // header of its own: the information is marked as faulty.
  MpegFilter filter(file);
  if (!filter.Prepare(progress)) {
    AddVisibleError(u"The MPEG file cannot be rebuilt into Video CD sectors: " + path_);
    return false;
  }
  MpegScanner scanner(filter);
  scanner.Scan(progress, /*full=*/true);
  if (progress && progress->IsAborted()) return false;
  info_ = scanner.info();
  info_.sector_count = sectors;
  info_.error = true;
  // The rebuilt stream may have more sectors than the track: no entry may point past its end.
  std::erase_if(info_.iframes.entries,
                [sectors](const IFramePosition& entry) { return entry.sector >= sectors; });
  return true;
}

bool CVCDFileItem::Open() {
  // Opening an open item changes nothing, and the read position stays. After a Close(), reading
  // starts at sector 0 again.
  if (file_) return true;
  if (!reader_) return false;  // not scanned
  sector_index_ = 0;
  auto file = std::make_unique<CPortableFile>(GetReadPath(), OpenMode::Read);
  if (file->GetError() != kFileOk) {
    AddVisibleError(u"The video file cannot be read: " + path_);
    return false;
  }
  file_ = std::move(file);
  reader_->Attach(file_.get());
  return true;
}

void CVCDFileItem::Close() {
  // The reader holds a plain pointer to the file, so it is detached before the file goes. It stays
  // prepared, and the item can be opened again without a scan.
  if (reader_) reader_->Attach(nullptr);
  if (file_) file_->Close();
  file_.reset();
}

bool CVCDFileItem::GetTrackInfo(TrackProperties& track) {
  CTransferItem::GetTrackInfo(track);
  // The number comes from track_number_, which the compilation sets through GetTrackNumberRef(),
  // and replaces the one in the stored description.
  track.track_number = static_cast<uint8_t>(track_number_);
  return true;
}

void CVCDFileItem::WriteSubHeader(uint8_t* out, uint32_t index, uint32_t blocks,
                                  SectorKind kind) const {
  // This header stays for the last four blocks. With 1000 blocks, block 995 is the last to get a
  // header of its own, with the submode 0x20 | 0x40 | 0x80 | 0x01 = 0xE1, and blocks 996 to 999
  // keep 0x20.
  std::array<uint8_t, kSubHeaderSize> header = {0, 0, kForm2, 0};
  if (index + kEndOfFileFromEnd <= blocks) {
    const bool margin = index < kFrontMargin || index + kRearMargin >= blocks;
    const bool mpeg2 = info_.mpeg2;
    const bool empty = !margin && kind == SectorKind::None;
    // An MPEG-1 track counts its file number from the first video, so track 2 has 1. An MPEG-2
    // track uses 1, and 0 for its empty sectors.
    uint8_t file_number = static_cast<uint8_t>(track_number_ - 1);
    if (mpeg2) file_number = empty ? 0 : 1;
    uint8_t submode = kForm2;
    if (!(mpeg2 && empty)) submode |= kRealTime;
    // The last sector in front of the rear margin ends the record.
    if (index + kRearMargin + 1 == blocks) submode |= kEndOfRecord;
    if (index + kEndOfFileFromEnd == blocks) submode |= kEndOfFile | kEndOfRecord;
    uint8_t coding = 0;
    // An MPEG-1 video sector has submode 0x62 and coding 0x0F, an audio sector 0x64 and 0x7F. In
    // an MPEG-2 track both kinds have 0x62 and 0x80.
    if (!margin && kind == SectorKind::Video) {
      submode |= kVideoData;
      coding = mpeg2 ? kMpeg2Stream : kMpeg1Video;
    } else if (!margin && kind == SectorKind::Audio) {
      submode |= mpeg2 ? kVideoData : kAudioData;
      coding = mpeg2 ? kMpeg2Stream : kMpeg1Audio;
    } else if (!margin && kind == SectorKind::Undecided) {
      submode |= kData;
    }
    header = {file_number, static_cast<uint8_t>(margin ? 0 : 1), submode, coding};
  }
  std::memcpy(out, header.data(), kSubHeaderSize);
  std::memcpy(out + kSubHeaderSize, header.data(), kSubHeaderSize);
}

bool CVCDFileItem::Read(void* buffer, uint32_t size, uint32_t* read) {
  *read = 0;
  if (!file_ || !reader_) return false;
  const uint32_t blocks = SizeInBlocks();
  const uint32_t mpeg_end = blocks > kRearMargin ? blocks - kRearMargin : 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // Whole sectors only, and none past the end of the track: room for three and a half sectors with
  // two left gives two. The inner minimum keeps the unsigned subtraction from wrapping. At the end
  // the call succeeds with nothing read.
  uint32_t left = std::min(size / kSectorSize, blocks - std::min(sector_index_, blocks));
  while (left > 0) {
    const uint32_t index = sector_index_;
    const bool margin = index < kFrontMargin || index >= mpeg_end;
    // The MPEG sectors between the margins come straight into the caller's memory.
    const uint32_t run = margin ? 1 : std::min(left, mpeg_end - index);
    kinds_.assign(run, SectorKind::Undecided);
    if (margin) {
      std::memset(out + kSubHeadersSize, 0, kVideoSectorDataSize);
    } else {
      // The reader leaves 8 bytes free at the start of each sector; the loop below fills them with
      // the sub-headers and clears the 4 bytes behind the data.
      reader_->ReadSectors(out, run, kSectorSize, kSubHeadersSize, kinds_.data());
    }
    for (const SectorKind kind : kinds_) {
      // The reader ran out before the track's end, which is a failure. The count tells how many
      // bytes were finished before it.
      if (kind == SectorKind::End) return false;
      WriteSubHeader(out, sector_index_, blocks, kind);
      std::memset(out + kSubHeadersSize + kVideoSectorDataSize, 0, kSectorTailSize);
      ++sector_index_;
      out += kSectorSize;
      *read += kSectorSize;
    }
    left -= run;
  }
  return true;
}

void CVCDFileItem::SetPause(CRational pause) {
  pause_ = pause;
  // last_pause_ keeps the latest pause that was not zero: after 2 seconds and then 0, it still
  // holds 2 seconds.
  if (pause.GetCount() != 0) last_pause_ = pause;
}

int32_t CVCDFileItem::GetPauseFrames() {
  return pause_ == CRational::Invalid() ? -1 : pause_.ToRate(CRational::kCdFramesPerSecond);
}

CRational CVCDFileItem::GetDuration() const {
  // The playing time is in CD frames, 75 a second: 750 of them at 25 pictures a second are 250
  // pictures, or 10 seconds.
  const double frames = static_cast<double>(info_.iframes.PlayingTime()) * info_.frame_rate /
                        CRational::kCdFramesPerSecond;
  return CRational::FromDecimalRate(static_cast<int32_t>(frames), info_.frame_rate);
}

uint64_t CVCDFileItem::TimeToBytes(CRational duration) const {
  // Rules out the division by zero below and a negative value in the unsigned result.
  if (duration.GetRate() <= 0 || duration.GetCount() < 0) return 0;
  const double seconds = static_cast<double>(duration.GetCount()) / duration.GetRate();
  // Cut to whole pictures before the multiplication: 10 seconds at 25 give 250 x 8192 = 2,048,000
  // bytes.
  return static_cast<uint64_t>(seconds * info_.frame_rate) * kBytesPerVideoFrame;
}

CRational CVCDFileItem::BytesToTime(uint64_t bytes) const {
  // Adding half a picture rounds to the nearest one: 12,287 bytes give 1 picture, 12,288 give 2.
  const uint64_t frames = (bytes + kBytesPerVideoFrame / 2) / kBytesPerVideoFrame;
  return CRational::FromDecimalRate(static_cast<int32_t>(std::min<uint64_t>(frames, INT32_MAX)),
                                    info_.frame_rate);
}

int32_t CVCDFileItem::GetEntryPointSector(uint32_t index) {
  if (index >= entry_points_.size()) return -1;
  const CRational duration = GetDuration();
  if (duration.GetCount() <= 0) return -1;
  // The sector is estimated from the share of the playing time, not looked up in the I-frame list:
  // an entry at 30 of 120 seconds in a track of 10,000 blocks gives 2500.
  return static_cast<int32_t>(SizeInBlocks() * entry_points_[index].RatioTo(duration));
}

CVCDDummyItem::CVCDDummyItem() : CVCDFileItem(kName, NoFile{}) {}

bool CVCDDummyItem::ScanSource() {
  SetTrackDescription();
  TrackProperties track;
  CTransferItem::GetTrackInfo(track);
  // The length of the track is fixed here, as no file gives one.
  track.index_blocks[1] = kPlayBlocks;
  SetTrackInfo(track);
  *GetTrackNumberRef() = 2;
  // There is no stream to scan, so the answer is false although the track description is complete.
  return false;
}

bool CVCDDummyItem::Read(void* buffer, uint32_t size, uint32_t* read) {
  // Fills any size that is asked for and keeps no position, so the caller has to stop at the
  // length from the track description.
  std::memset(buffer, 0, size);
  *read = size;
  return true;
}

}  // namespace vorx
