#include "imagecopy/image/data_reader.h"

#include <algorithm>

#include "imagecopy/image/image_compilation.h"
#include "imagecopy/image/image_item.h"

namespace vorx {
namespace {

constexpr int32_t kReadFailed = static_cast<int32_t>(FSResult::ReadFailed);
constexpr uint32_t kImageBlockSize = 2048;

}  // namespace

// The item stays open while the reader lives, since its reads and seeks need it so.
DataReader::DataReader(CImageCompilation* compilation)
    : compilation_(compilation),
      tracks_(compilation ? compilation->CreateTrackInfo(false) : nullptr),
      item_(compilation ? compilation->GetFirstItemOfSession(0) : nullptr) {
  if (item_ && !item_->Open()) item_ = nullptr;
}

DataReader::~DataReader() {
  if (item_) item_->Close();
}

int32_t DataReader::Read(void* buffer, uint32_t size, uint32_t* read) {
  *read = 0;
  return item_ && item_->Read(buffer, size, read) ? 0 : kReadFailed;
}

int32_t DataReader::Seek(uint64_t position) {
  return item_ && item_->Seek(position) ? 0 : kReadFailed;
}

std::unique_ptr<CTrackInfo> DataReader::GetSessionInfo(bool with_lead_in) {
  return compilation_ ? compilation_->CreateTrackInfo(with_lead_in) : nullptr;
}

bool DataReader::FillTrackInfo(VorxFSBlockTrackInfo& record, int32_t track) {
  record = {.index = static_cast<uint32_t>(track), .block_size = kImageBlockSize};
  if (tracks_ && track >= 0 && track < tracks_->GetTrackCount()) {
    record.first_block = static_cast<uint64_t>(std::max(tracks_->GetTrackStart(track), 0));
    record.block_count = static_cast<uint64_t>(std::max(tracks_->GetTrackLength(track), 0));
  }
  return true;
}

int32_t DataReader::GetTrackCount() { return tracks_ ? tracks_->GetTrackCount() : 1; }

bool CDataBlockReader::Read(void* buffer, uint32_t first_block, uint32_t count) {
  const uint64_t size = uint64_t{count} * kBlockSize;
  if (size > UINT32_MAX) return false;
  if (reader_.Seek(uint64_t{first_block} * kBlockSize) != 0) return false;
  uint32_t read = 0;
  return reader_.Read(buffer, static_cast<uint32_t>(size), &read) == 0 && read == size;
}

const VorxFSBlockTrackInfo* CDataReaderBlockAccess::GetTrackInfo(int32_t index) {
  track_ = {};
  reader_.FillTrackInfo(track_, index);
  return &track_;
}

const VorxFSBlockTrackInfo* CDataReaderBlockAccess::FindTrack(uint64_t block) {
  for (int32_t i = 0, count = reader_.GetTrackCount(); i < count; ++i) {
    GetTrackInfo(i);
    if (Holds(block, 1)) break;
  }
  return &track_;
}

bool CDataReaderBlockAccess::Holds(uint64_t first_block, uint64_t count) const {
  return track_.block_size != 0 && first_block >= track_.first_block &&
         first_block + count <= track_.first_block + track_.block_count;
}

FSResult CDataReaderBlockAccess::ReadDirect(void* buffer, uint64_t first_block, uint64_t count,
                                            uint64_t* done) {
  *done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    uint64_t run = 0;
    if (const FSResult result = ReadRun(bytes, first_block, count, &run); result != FSResult::Ok)
      return result;
    if (run == 0) return FSResult::Ok;
    *done += run;
    first_block += run;
    bytes += run * track_.block_size;
    count -= run;
  }
  return FSResult::Ok;
}

FSResult CDataReaderBlockAccess::ReadRun(uint8_t* buffer, uint64_t first_block, uint64_t count,
                                         uint64_t* run) {
  *run = 0;
  if (!Holds(first_block, count)) {
    FindTrack(first_block);
    if (!Holds(first_block, 1)) return FSResult::ReadFailed;
  }
  const uint64_t end = std::min(track_.first_block + track_.block_count, first_block + count);
  if (end <= first_block) return FSResult::Ok;
  // A read takes at most what its 32-bit count holds; the caller's loop reads on.
  const uint64_t blocks = std::min<uint64_t>(end - first_block, UINT32_MAX / track_.block_size);
  const uint64_t size = blocks * track_.block_size;
  if (const int32_t sought = reader_.Seek(first_block * track_.block_size); sought != 0)
    return static_cast<FSResult>(sought);
  uint32_t read = 0;
  if (const int32_t answer = reader_.Read(buffer, static_cast<uint32_t>(size), &read); answer != 0)
    return static_cast<FSResult>(answer);
  if (read != size) return FSResult::ReadFailed;
  *run = blocks;
  return FSResult::Ok;
}

}  // namespace vorx
