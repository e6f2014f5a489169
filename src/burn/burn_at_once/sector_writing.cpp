/*
 * Brings data to the disc in whole ECC blocks of 16. WriteSectorsCached takes blocks for
 * write_position_, keeps incomplete ECC blocks in the cache and passes whole ones to WriteSectors,
 * which splits a write at the layer break and hands it to the block writer. The shared
 * written_end_ marks the end of what is written or cached, and stops a later call from beginning
 * again inside a used ECC block. The writing functions return 0 or an error code for the caller to
 * handle, while the flushing ones end the burn through Fail. A last incomplete block reaches the
 * disc only through a flush.
 */
#include <algorithm>
#include <vector>

#include "burn/burn_at_once/burn_at_once_recorder.h"
#include "burn/burn_at_once/recorder_texts.h"
#include "platform/format.h"

namespace vorx::burn_at_once {
namespace {

constexpr auto kNoBlockWriter = static_cast<int32_t>(FSResult::NotAvailable);
constexpr auto kShortWrite = static_cast<int32_t>(FSResult::WriteFailed);
// These two are notices, not failures: they go through ERRAdd like errors, but the writing goes
// on.
constexpr int32_t kStartSegmentReserved = -1205;
constexpr int32_t kLayerBreakPassed = -1206;

// Tells the caller's progress of the layer break; it has no text of its own.
class LayerBreakEntry final : public CVorxError {
 public:
  LayerBreakEntry(int32_t line, int32_t code) : CVorxError(kRecorderSource, line, code) {}
  std::u16string GetTypeName() const override { return u"CDR"; }
  Lines Describe(DescriptionStyle) const override { return {}; }
};

// Callers compare the code with 0, so FSResult::Ok has to convert to 0.
int32_t CodeOf(FSResult result) { return static_cast<int32_t>(result); }

}  // namespace

void AddStartSegmentNotice() { ERRAdd(LayerBreakEntry(__LINE__, kStartSegmentReserved)); }

// Writes the cached ECC block in full even if it is only partly filled. The rest is zeros, because
// the buffer starts out zeroed and Clear zeroes it again.
void BurnAtOnceRecorder::FlushSectorCache() {
  if (!cache_ || !block_writer_) Fail(RecorderState::Failed, Failure::General, u"Internal error");
  if (cache_->IsEmpty()) return;
  uint64_t written = 0;
  const int64_t address = cache_->GetAddress();
  const int32_t error = WriteSectors(cache_->GetData(), address, kEccBlock, written);
  // The padding counts as written. Five blocks cached at 32 fill blocks 32 to 47 and move the end
  // to 48, so a later write at 37 is refused.
  written_end_ = std::max<int64_t>(written_end_, address + kEccBlock);
  if (error != 0 || written < kEccBlock) {
    Log(FormatStringW(u"Failed to write buffered data of length %I64i to sector %I64i",
                      static_cast<int64_t>(cache_->GetBlockCount()), address));
    LogDiscInfo();
    // Emptied before Fail, so that a later flush does not try the same block again.
    cache_->Clear();
    Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscWriteFailed);
  }
  cache_->Clear();
}

void BurnAtOnceRecorder::FlushBlockWriter() {
  // Having no writer is accepted here as nothing to flush, unlike in FlushSectorCache.
  if (block_writer_ && block_writer_->Flush() != FSResult::Ok) {
    LogDiscInfo();
    Fail(RecorderState::Failed, Failure::Write, u"Failed to write the data to the disc",
         BurnPhase::DiscWriteFailed);
  }
}

void BurnAtOnceRecorder::WriteOutCache() {
  // The cache goes first: it ends up in the block writer, and flushing that one earlier would
  // leave the last block behind.
  FlushSectorCache();
  FlushBlockWriter();
}

// Settles the layer break at the last allowed block, once, when a write is about to include it.
// With window_last_ at 2000015, 16 blocks at 2000000 end at 2000016 and set it. It has to run
// before WriteSectors, which does the split.
void BurnAtOnceRecorder::CheckLayerBreakTrigger(int64_t start, uint64_t count) {
  if (layer_break_settled_ || start + static_cast<int64_t>(count) <= window_last_) return;
  layer_break_settled_ = true;
  layer_break_ = window_last_;
}

// Works in three stages: fill up a begun ECC block, write whole ones straight from the caller's
// memory, cache the rest. written counts accepted blocks, including those that are only in the
// cache.
int32_t BurnAtOnceRecorder::WriteSectorsCached(const uint8_t* data, uint64_t count,
                                               uint64_t& written) {
  written = 0;
  if (!block_writer_ || !cache_) return kNoBlockWriter;
  if (!cache_->IsEmpty() &&
      cache_->GetAddress() + static_cast<int64_t>(cache_->GetBlockCount()) != write_position_) {
    // Padding up to the next ECC block keeps the addresses continuous, so the block writer is
    // flushed only on a real jump. With a block cached at 32, position 48 continues it and
    // position 64 does not.
    const bool continues_block = cache_->GetAddress() + kEccBlock == write_position_;
    FlushSectorCache();
    if (!continues_block) FlushBlockWriter();
  }
  // Comes after the flush above, which may have moved written_end_ up to the end of the cached
  // block.
  if (zero_fill_gaps_ && write_position_ > written_end_) {
    if (const int32_t error = FillGap(); error != 0) return error;
  }

  if (write_position_ % kEccBlock != 0) {
    if (cache_->IsEmpty()) {
      // The ECC block began elsewhere: only one that holds nothing yet can be begun here.
      const int64_t block_start = write_position_ / kEccBlock * kEccBlock;
      if (block_start < written_end_) {
        Log(FormatStringW(u"Cannot write inside the written block at %I64i", write_position_));
        return kShortWrite;
      }
      // Zeros stand in for the blocks before the position. For 37 the ECC block begins at 32, so 5
      // zero blocks go first and the data lands in its place.
      const std::vector<uint8_t> zeros((write_position_ - block_start) * kBlockSize);
      cache_->Append(zeros.data(), zeros.size());
      cache_->SetAddress(block_start);
    }
    const uint64_t taken = std::min<uint64_t>(count, kEccBlock - cache_->GetBlockCount());
    cache_->Append(data, taken * kBlockSize);
    written += taken;
    data += taken * kBlockSize;
    count -= taken;
    write_position_ += static_cast<int64_t>(taken);
    // Cached blocks count already, although they are not on the disc yet.
    written_end_ = std::max(written_end_, write_position_);
    if (cache_->GetBlockCount() == kEccBlock) {
      CheckLayerBreakTrigger(cache_->GetAddress(), kEccBlock);
      uint64_t done = 0;
      const int32_t error = WriteSectors(cache_->GetData(), cache_->GetAddress(), kEccBlock, done);
      if (error != 0 || done < kEccBlock) {
        Log(FormatStringW(u"Failed to write cache to disc at %I64i", cache_->GetAddress()));
        return error != 0 ? error : kShortWrite;
      }
      cache_->Clear();
    }
    // Blocks left over here mean the ECC block was completed, so write_position_ is on a boundary
    // for the next stage.
    if (count == 0) return 0;
  }

  // Of 40 blocks at position 32, 32 are written directly and 8 are left for the cache.
  if (const uint64_t whole = count / kEccBlock * kEccBlock; whole > 0) {
    CheckLayerBreakTrigger(write_position_, whole);
    uint64_t done = 0;
    const int64_t at = write_position_;
    const int32_t error = WriteSectors(data, at, whole, done);
    written += done;
    write_position_ += static_cast<int64_t>(done);
    written_end_ = std::max(written_end_, write_position_);
    if (error != 0 || done < whole) {
      Log(FormatStringW(u"Failed to write %I64i sectors at %I64i", static_cast<int64_t>(whole),
                        at));
      return error != 0 ? error : kShortWrite;
    }
    data += whole * kBlockSize;
    count -= whole;
  }

  if (count > 0) {
    // The cache is empty at this point, because a full block is written and cleared above. Only
    // then may its address change.
    cache_->SetAddress(write_position_);
    cache_->Append(data, count * kBlockSize);
    write_position_ += static_cast<int64_t>(count);
    written_end_ = std::max(written_end_, write_position_);
    written += count;
  }
  return 0;
}

// Goes through the cache like other data and moves write_position_. Pieces of at most one ECC
// block keep the zero buffer small: 40 blocks go as 16, 16 and 8.
int32_t BurnAtOnceRecorder::WriteZeros(uint64_t count, uint64_t& written) {
  const std::vector<uint8_t> zeros(uint64_t{kEccBlock} * kBlockSize);
  written = 0;
  while (written < count) {
    uint64_t done = 0;
    const uint64_t piece = std::min<uint64_t>(count - written, kEccBlock);
    const int32_t error = WriteSectorsCached(zeros.data(), piece, done);
    written += done;
    if (error != 0) return error;
    if (done < piece) return kShortWrite;
  }
  return 0;
}

// A DVD-RW reads back what lies between the files, so the jump forward is written with zeros.
int32_t BurnAtOnceRecorder::FillGap() {
  if (!cache_->IsEmpty()) FlushSectorCache();
  const std::vector<uint8_t> zeros(uint64_t{kEccBlock} * kBlockSize);
  int64_t position = written_end_;
  // From an end of 48 to position 101, three ECC blocks are written at 48, 64 and 80. The 5 blocks
  // left over are cached at 96, and the caller's data follows them there.
  while (write_position_ - position >= kEccBlock) {
    CheckLayerBreakTrigger(position, kEccBlock);
    uint64_t done = 0;
    const int32_t error = WriteSectors(zeros.data(), position, kEccBlock, done);
    position += static_cast<int64_t>(done);
    if (error != 0 || done < kEccBlock) {
      Log(FormatStringW(u"Failed to seek to position %I64i, error at %I64i", write_position_,
                        position));
      return error != 0 ? error : kShortWrite;
    }
  }
  if (position < write_position_) {
    cache_->SetAddress(position);
    cache_->Append(zeros.data(), (write_position_ - position) * kBlockSize);
  }
  written_end_ = write_position_;
  return 0;
}

// Sends one run of blocks to the writer, in two calls if it contains the layer break. A
// layer_break_ of 0 means there is none to pass.
int32_t BurnAtOnceRecorder::WriteSectors(const uint8_t* data, int64_t address, uint64_t count,
                                         uint64_t& written) {
  written = 0;
  if (!block_writer_) return kNoBlockWriter;
  const int64_t last = address + static_cast<int64_t>(count) - 1;
  if (layer_break_ > 0 && address <= layer_break_ && last >= layer_break_) {
    // The break block still belongs to layer 0. With the break at 47, 32 blocks from 32 are split
    // into 16 up to 47 and 16 from 48.
    const auto first_part = static_cast<uint64_t>(layer_break_ - address + 1);
    uint64_t done = 0;
    FSResult result = block_writer_->WriteDirect(data, address, first_part, &done);
    written = done;
    if (result != FSResult::Ok) return CodeOf(result);
    // Announced only once the part on layer 0 has been written.
    ERRAdd(LayerBreakEntry(__LINE__, kLayerBreakPassed));
    const uint64_t rest = count - first_part;
    if (rest > 0) {
      result =
          block_writer_->WriteDirect(data + first_part * kBlockSize, layer_break_ + 1, rest, &done);
      written += done;
      if (result != FSResult::Ok) {
        Log(FormatStringW(u"Failed to write %I64d sectors after layer break",
                          static_cast<int64_t>(rest)));
        return CodeOf(result);
      }
    }
    // Cleared so that the break is passed and announced only once.
    layer_break_ = 0;
    return 0;
  }
  return CodeOf(block_writer_->WriteDirect(data, address, count, &written));
}

// Null if there is no writer or it does not offer the extension. Start uses this as its test for
// support.
IVorxBAExtFragmentReservation* BurnAtOnceRecorder::FragmentExtension() {
  if (!block_writer_) return nullptr;
  return static_cast<IVorxBAExtFragmentReservation*>(
      block_writer_->FindExtension(VorxFSBlockAccessExtensionsType::FragmentReservation));
}

// Called on failures before Fail, to log the state of the disc along with the error. Each
// extension is optional, and its part of the text is left out if it is missing.
void BurnAtOnceRecorder::LogDiscInfo() {
  if (is_image_recorder_) return;
  std::u16string text = u"Disc info:\n";
  if (block_writer_) {
    text += FormatStringW(u"Partitions: %i\n", block_writer_->GetTrackCount());
    for (int32_t index = 0; index < block_writer_->GetTrackCount(); ++index) {
      if (const VorxFSBlockTrackInfo* track = block_writer_->GetTrackInfo(index)) {
        text += FormatStringW(u"  #%i: Start: %I64i, Size: %I64i\n", index,
                              static_cast<int64_t>(track->first_block),
                              static_cast<int64_t>(track->block_count));
      }
    }
    text += u"\n";
    if (auto* blank = static_cast<IVorxBAExtBlankAreaControl*>(
            block_writer_->FindExtension(VorxFSBlockAccessExtensionsType::BlankAreaControl))) {
      text += FormatStringW(u"TotalCapacity: %I64i, Next writable address: %I64i\n",
                            static_cast<int64_t>(blank->GetCapacity()),
                            static_cast<int64_t>(blank->GetNextWritableBlock()));
    }
    if (IVorxBAExtFragmentReservation* fragments = FragmentExtension()) {
      if (IFragmentInfoSet* set = fragments->GetFragments()) {
        text += FormatStringW(u"Number of fragments: %i\n", set->GetCount());
        for (int32_t index = 0; index < set->GetCount(); ++index) {
          const VorxFragmentInfo* fragment = set->GetAt(index);
          std::u16string status;
          // The two flags are independent, so a fragment can show as "reserved, blank".
          if (fragment->flags & VorxFragmentInfo::kReserved) status = u"reserved";
          if (fragment->flags & VorxFragmentInfo::kBlank) {
            status += status.empty() ? u"blank" : u", blank";
          }
          text += FormatStringW(u"Fragment %i (%s), session: %i\n\tstart: %I64i, end: %I64i\n",
                                fragment->number, status, fragment->session,
                                static_cast<int64_t>(fragment->first_block),
                                static_cast<int64_t>(fragment->end_block));
        }
        // Released only after the last fragment has been read from it.
        set->Destroy(1);
      }
    }
  }
  Log(text);
}

}  // namespace vorx::burn_at_once
