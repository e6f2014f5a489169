/*
 * Turns ranges of files, or of the audio decoded from them, into byte streams that are opened,
 * read front to back and closed. The constructors check the ranges and record the outcome, so an
 * invalid source refuses Open() and reports no length. A chain takes the lengths of its parts up
 * front and then walks through them, closing one part before it opens the next. Reading needs a
 * successful Open() first, and a second Open() without a Close() between them fails.
 */
#include "imagecopy/cue/cue_data_source.h"

#include <numeric>

#include "audiovideo/audio/audio_item_read_pfile.h"
#include "audiovideo/audio/plug_audio_item.h"
#include "platform/file_system.h"

namespace vorx {
namespace {

// The whole of `size` for the range 0, 0; nothing when the range does not lie in it.
std::optional<uint64_t> RangeLength(uint64_t size, uint64_t offset, uint64_t length) {
  // A length of 0 with any other offset does not mean the rest of the file: it yields an empty
  // range.
  if (offset == 0 && length == 0) return size;
  // Comparing with size - offset avoids the sum offset + length, which could wrap. Of 1000 bytes,
  // offset 900 allows a length of 100 but not 101.
  if (offset > size || length > size - offset) return std::nullopt;
  return length;
}

}  // namespace

CBinaryFileSource::CBinaryFileSource(std::u16string_view path, uint64_t offset, uint64_t length)
    : path_(path), offset_(offset), length_(length) {
  platform::FileFacts facts;
  if (platform::QueryFile(path_, &facts) != platform::kSuccess || !facts.is_regular() ||
      facts.size > kLargestCueDataFile) {
    return;
  }
  const std::optional<uint64_t> range = RangeLength(facts.size, offset, length);
  if (!range) return;
  length_ = *range;
  // A trial open shows that the file can be read. It is closed again because Open() refuses a file
  // that is already open.
  valid_ = file_.Open(path_) == platform::kSuccess;
  file_.Close();
}

bool CBinaryFileSource::Open() {
  if (file_.is_open()) return false;
  position_ = 0;
  return valid_ &&
         file_.Open(path_, {.pattern = platform::AccessPattern::Sequential}) == platform::kSuccess;
}

bool CBinaryFileSource::Read(void* buffer, uint32_t count) {
  // position_ never passes length_, so the subtraction cannot wrap. A request beyond the range
  // fails as a whole and is not cut short.
  if (!file_.is_open() || !valid_ || !buffer || count > length_ - position_) return false;
  size_t read = 0;
  if (file_.ReadAt(offset_ + position_, buffer, count, &read) != platform::kSuccess ||
      read != count) {
    return false;
  }
  position_ += count;
  return true;
}

bool CBinaryFileSource::Close() {
  if (!file_.is_open()) return false;
  file_.Close();
  return true;
}

bool CBinaryFileSource::GetLength(uint64_t& length) const {
  if (!valid_) return false;
  length = length_;
  return true;
}

CAudioFileSource::CAudioFileSource(std::u16string_view path, uint64_t offset, uint64_t length)
    : offset_(offset), length_(length) {
  platform::FileFacts facts;
  if (platform::QueryFile(path, &facts) != platform::kSuccess || !facts.is_regular() ||
      facts.size > kLargestCueDataFile) {
    return;
  }
  audio_ = std::make_unique<CAudioItemReadPFile>(path, new CPlugAudioItem(path), true);
  uint64_t size = 0;
  // This is the size of the decoded audio, so offset and length count its bytes and not those of
  // the file on disk.
  if (audio_->GetError() != kFileOk || audio_->GetSize(&size) != kFileOk) return;
  const std::optional<uint64_t> range = RangeLength(size, offset, length);
  if (!range) return;
  length_ = *range;
  valid_ = true;
}

CAudioFileSource::~CAudioFileSource() { Close(); }

bool CAudioFileSource::Open() {
  if (open_ || !valid_) return false;
  open_ = audio_->Seek(SeekOrigin::Start, static_cast<int64_t>(offset_)) == kFileOk;
  // Close() does nothing while open_ is false, so a failed seek has to close the decoder here.
  if (!open_) audio_->Close();
  return open_;
}

// The decoder delivers silence past its end, so the range's length is the bound.
bool CAudioFileSource::Read(void* buffer, uint32_t count) {
  uint32_t read = 0;
  return open_ && buffer && audio_->Read(buffer, count, &read) == kFileOk && read == count;
}

bool CAudioFileSource::Close() {
  if (!open_) return false;
  audio_->Close();
  open_ = false;
  return true;
}

bool CAudioFileSource::GetLength(uint64_t& length) const {
  if (!valid_) return false;
  length = length_;
  return true;
}

CChainedDataSource::CChainedDataSource(std::vector<std::unique_ptr<CAbstractDataSource>> parts)
    : parts_(std::move(parts)) {
  for (const auto& part : parts_) {
    uint64_t length = 0;
    if (!part || !part->GetLength(length)) {
      // One null or invalid part spoils the chain: with the list emptied, IsValid() finds fewer
      // lengths than parts.
      lengths_.clear();
      return;
    }
    lengths_.push_back(length);
  }
}

bool CChainedDataSource::IsValid() const {
  return !parts_.empty() && lengths_.size() == parts_.size();
}

bool CChainedDataSource::GetLength(uint64_t& length) const {
  if (!IsValid()) return false;
  length = std::accumulate(lengths_.begin(), lengths_.end(), uint64_t{0});
  return true;
}

bool CChainedDataSource::Open() {
  // Later parts are opened by Read() when it reaches them, so a failure to open one shows up
  // there.
  if (open_ || !IsValid() || !parts_.front()->Open()) return false;
  part_ = 0;
  left_in_part_ = lengths_.front();
  return open_ = true;
}

bool CChainedDataSource::Read(void* buffer, uint32_t count) {
  if (!open_ || !buffer) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // The change of part waits until more bytes are wanted. With parts of 10 and 20 bytes, a read
    // of 15 takes 10 from the first, closes it, opens the second and takes 5, leaving 15. A part
    // of length 0 is passed over by the same step.
    if (left_in_part_ == 0) {
      if (part_ + 1 == parts_.size()) return false;
      parts_[part_++]->Close();
      if (!parts_[part_]->Open()) return false;
      left_in_part_ = lengths_[part_];
      continue;
    }
    const auto piece = static_cast<uint32_t>(std::min<uint64_t>(count, left_in_part_));
    if (!parts_[part_]->Read(out, piece)) return false;
    out += piece;
    count -= piece;
    left_in_part_ -= piece;
  }
  return true;
}

bool CChainedDataSource::Close() {
  if (!open_) return false;
  // The parts before this one were closed when Read() left them.
  parts_[part_]->Close();
  open_ = false;
  return true;
}

}  // namespace vorx
