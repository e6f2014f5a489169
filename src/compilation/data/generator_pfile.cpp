/*
 * Presents one item of a loadable generator module as a file that is read from front to back.
 * Reading and the size queries both go through FindItem, which loads the module, starts the
 * generator and steps to the wanted item; only Read also opens that item. Close ends the
 * generator's run but keeps the module loaded, so a later read starts a new run from byte 0.
 */
#include "compilation/data/generator_pfile.h"

#include "support/errors/text_error.h"

namespace vorx {

CGeneratorPFile::CGeneratorPFile(CProgress* progress, std::u16string module_name, int item_index,
                                 CCompilation& compilation, CTransferSettings settings)
    : progress_(progress),
      module_name_(std::move(module_name)),
      item_index_(item_index),
      compilation_(compilation),
      settings_(std::move(settings)) {}

// The item is closed before its generator ends. generator_ is declared after module_ and so is
// destroyed first, while the module that made it is still held.
CGeneratorPFile::~CGeneratorPFile() {
  if (item_is_open_) item_->Close();
  if (generator_) generator_->End();
}

bool CGeneratorPFile::LoadGenerator() {
  if (generator_) return true;
  module_ = platform::Module::Load(module_name_);
  if (auto* const open = module_.Find<OpenGeneratorFunction>(kOpenGeneratorName)) {
    generator_.reset(open());
  }
  if (!generator_) AddVisibleError(u"The generator \"" + module_name_ + u"\" cannot be loaded.");
  return generator_ != nullptr;
}

bool CGeneratorPFile::FindItem() {
  if (item_ != nullptr) return true;
  if (!LoadGenerator()) return false;
  // Init, Begin and SetTarget run in this order, and the first failure leaves item_ null. A failed
  // run is ended, and the next call tries again from Init.
  if (generator_->Init(progress_, compilation_, settings_) && generator_->Begin() &&
      (!target_ || generator_->SetTarget(*target_))) {
    item_ = generator_->GetFirstItem();
    // Index 2 takes two steps from the first item; a list that is too short ends in null and
    // counts as a failure.
    for (int i = 0; i < item_index_ && item_ != nullptr; ++i) item_ = item_->GetNextItem();
  }
  if (item_ == nullptr) generator_->End();
  return item_ != nullptr;
}

std::optional<TrackProperties> CGeneratorPFile::DescribeTrack() {
  TrackProperties track;
  if (!FindItem() || !item_->GetTrackInfo(track)) return std::nullopt;
  return track;
}

FileError CGeneratorPFile::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (read == nullptr) return kFileFailed;
  *read = 0;
  if (!item_is_open_) item_is_open_ = FindItem() && item_->Open();
  if (!item_is_open_ || !item_->Read(buffer, count, read)) return kFileFailed;
  position_ += *read;
  return kFileOk;
}

FileError CGeneratorPFile::GetPosition(uint64_t* position) {
  if (position != nullptr) *position = position_;
  return kFileOk;
}

FileError CGeneratorPFile::Seek(SeekOrigin origin, int64_t offset) {
  uint64_t base = 0;
  switch (origin) {
    case SeekOrigin::Start: break;
    case SeekOrigin::Current: base = position_; break;
    case SeekOrigin::End:
      if (GetSize(&base) != kFileOk) return kFileFailed;
      break;
    default: return kFileOk;
  }
  // The sum wraps in unsigned arithmetic, so negative offsets work: with size 10,240 and position
  // 4,096, End with -6,144 succeeds.
  return base + offset == position_ ? kFileOk : kFileFailed;
}

FileError CGeneratorPFile::Close() {
  if (!item_is_open_) return kFileOk;
  item_->Close();
  item_is_open_ = false;
  // The pointer belongs to the run that ends here; clearing it makes FindItem start a new one.
  item_ = nullptr;
  position_ = 0;
  generator_->End();
  return kFileOk;
}

// The block count is widened before the multiplication, since 3,000,000 blocks of 2,048 bytes
// exceed 32 bits.
FileError CGeneratorPFile::GetSize(uint64_t* size) {
  const std::optional<TrackProperties> track = DescribeTrack();
  if (!track || size == nullptr) return kFileFailed;
  *size = uint64_t{track->index_blocks[1]} * GetTrackModeBlockSize(track->mode);
  return kFileOk;
}

FileError CGeneratorPFile::GetBlockSize(uint32_t* size) {
  const std::optional<TrackProperties> track = DescribeTrack();
  if (!track || size == nullptr) return kFileFailed;
  *size = GetTrackModeBlockSize(track->mode);
  return kFileOk;
}

}  // namespace vorx
