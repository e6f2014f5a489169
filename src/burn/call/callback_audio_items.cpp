/*
 * Feeds the burn with tracks whose bytes come from the caller's functions or from a file of raw
 * blocks. CFreeStyleItem chooses by `file_`: with a file it reads directly and counts the bytes,
 * without one it falls back on CCallbackAudioItem, whose ReadSamples() loops over the transfer
 * function. A file track needs Open() before each new reading, which rewinds the file and the
 * count together. Clones are built anew from the callbacks or the path and share no reading
 * position.
 */
#include "burn/call/callback_audio_items.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/portable_file.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr char16_t kSource[] = u"CallbackAudioItem";
// The WAV part of a caller's track has no file; the name gives it its display name.
constexpr char16_t kCallbackFileName[] = u"unknown.wav";

int32_t FailRead(std::u16string_view text, int32_t line) {
  AddTextError(text, kSource, line);
  return -1;
}

}  // namespace

// Has no callbacks and no length, which IsValid() refuses; a file-based track starts from here and
// sets its length later.
CCallbackAudioItem::CCallbackAudioItem() : CWaveAudioItem(kCallbackFileName) {}

CCallbackAudioItem::CCallbackAudioItem(const AudioCallbacks& callbacks, uint32_t length)
    : CWaveAudioItem(kCallbackFileName), callbacks_(callbacks) {
  SetLength(length);
}

CCallbackAudioItem::~CCallbackAudioItem() { EndUse(); }

void CCallbackAudioItem::SetLength(uint32_t length) {
  length_ = length;
  // Named with its class because SetRange() of this class refuses every range. Length and range
  // must change together: 300 frames give the range 0 to 300, which is 4 seconds.
  CAbstractAudioItem::SetRange(CRational::FromFrames(0),
                               CRational::FromFrames(static_cast<int32_t>(length)));
}

bool CCallbackAudioItem::IsValid() const {
  return length_ >= kMinimumTrackFrames && callbacks_.transfer != nullptr;
}

bool CCallbackAudioItem::Aborted() const {
  return callbacks_.failed && callbacks_.failed(callbacks_.user_data) != 0;
}

bool CCallbackAudioItem::AtEnd() const {
  return callbacks_.at_end && callbacks_.at_end(callbacks_.user_data) != 0;
}

// An end of the data is no failure. If 4704 bytes are asked for and the caller ends after 2352,
// `read` is 2352, the rest of the buffer stays zero and the answer is 0.
int32_t CCallbackAudioItem::ReadSamples(void* buffer, uint32_t size, uint32_t* read) {
  if (!read || (!buffer && size > 0))
    return FailRead(u"No buffer for the caller's track", __LINE__);
  *read = 0;
  if (size == 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  std::memset(out, 0, size);
  if (!callbacks_.transfer) return FailRead(u"The caller's track has no read function", __LINE__);
  while (*read < size && !Aborted() && !AtEnd()) {
    const uint32_t missing = size - *read;
    const uint32_t got = callbacks_.transfer(callbacks_.user_data, out + *read, missing);
    // A 0 would keep the loop from advancing, and a count above `missing` would carry `*read` past
    // `size`.
    if (got == 0 || got > missing) {
      return FailRead(
          FormatStringW(u"The caller's track delivered %u bytes where %u were asked for", got,
                        missing),
          __LINE__);
    }
    *read += got;
  }
  // The loop stops for an abort as well as for the end, so this asks again to keep an abort from
  // passing as a normal end.
  if (Aborted()) return FailRead(u"The caller aborted the reading of its track", __LINE__);
  return 0;
}

std::unique_ptr<CAbstractMediaItem> CCallbackAudioItem::Clone() const {
  return std::make_unique<CCallbackAudioItem>(callbacks_, length_);
}

CFreeStyleItem::CFreeStyleItem(const AudioCallbacks& callbacks, uint32_t length, TRACKMODE mode,
                               uint8_t control)
    : CCallbackAudioItem(callbacks, length), mode_(mode), control_(control) {}

// A file that cannot be opened or measured counts as 0 bytes, and IsValid() then refuses the
// track. A partial block at the end is left out: with blocks of 2048 bytes, a file of 5000 gives 2
// blocks, and its last 904 bytes are not read.
CFreeStyleItem::CFreeStyleItem(std::u16string_view path, TRACKMODE mode, uint8_t control)
    : mode_(mode), control_(control) {
  auto file = std::make_unique<CPortableFile>(path, OpenMode::Read);
  uint64_t size = 0;
  if (file->GetError() != kFileOk || file->GetSize(&size) != kFileOk) size = 0;
  file_ = std::move(file);
  SetLength(static_cast<uint32_t>(size / BlockSize()));
}

CFreeStyleItem::~CFreeStyleItem() {
  // Called while the object is still a CFreeStyleItem and has its file. When the base destructor
  // calls it again, virtual calls no longer reach this class.
  EndUse();
  file_.reset();
}

uint64_t CFreeStyleItem::BlockSize() const {
  // At least 1, since the constructor divides by it.
  return static_cast<uint64_t>(std::max(1, GetTrackModeBlockSize(mode_)));
}

bool CFreeStyleItem::IsValid() const {
  // The minimum of 4 seconds holds for callback tracks alone; one block is enough for a file.
  if (file_) return length() > 0;
  return CCallbackAudioItem::IsValid();
}

bool CFreeStyleItem::Open() {
  if (!file_) return CCallbackAudioItem::Open();
  file_read_ = 0;
  if (file_->Seek(SeekOrigin::Start, 0) == kFileOk) return true;
  AddTextError(FormatStringW(u"Cannot read the blocks of \"%s\"", file_->GetFileName()), kSource,
               __LINE__);
  return false;
}

bool CFreeStyleItem::Read(void* buffer, uint32_t size, uint32_t* read) {
  if (!file_) return CCallbackAudioItem::Read(buffer, size, read);
  if (!read) return false;
  *read = 0;
  // The inner minimum keeps the unsigned subtraction from wrapping. Once all whole blocks are
  // read, 0 bytes are left and wanted.
  const uint64_t left = GetDataSize() - std::min(GetDataSize(), file_read_);
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(size, left));
  // Fewer bytes than the length promised, as from a file that has shrunk since, fail the track.
  if (file_->Read(buffer, wanted, read) != kFileOk || *read != wanted) {
    AddTextError(FormatStringW(u"Cannot read the blocks of \"%s\"", file_->GetFileName()), kSource,
                 __LINE__);
    return false;
  }
  file_read_ += *read;
  return true;
}

bool CFreeStyleItem::GetTrackInfo(TrackProperties& track) {
  if (!CWaveAudioItem::GetTrackInfo(track)) return false;
  track.mode = mode_;
  track.block_size = static_cast<uint32_t>(BlockSize());
  // Added to the control bits that the base class has set, whereas mode and block size replace its
  // values.
  track.control |= control_;
  return true;
}

uint64_t CFreeStyleItem::GetDataSize() const { return BlockSize() * length(); }

std::unique_ptr<CAbstractMediaItem> CFreeStyleItem::Clone() const {
  // Opens the file again by name, so the clone measures its length anew.
  if (file_) return std::make_unique<CFreeStyleItem>(file_->GetFileName(), mode_, control_);
  return std::make_unique<CFreeStyleItem>(callbacks(), length(), mode_, control_);
}

}  // namespace vorx
