#include "compilation/content/file_content_pipe.h"

#include <algorithm>
#include <cstring>

namespace vorx {

CFileContentPipe::CFileContentPipe(FileSystemContent::IFileProducer* producer)
    : thread_(u"File producer", [this, producer] { Produce(*producer); }) {
  if (!producer || !thread_.StartThread()) End(State::Failed);
}

CFileContentPipe::~CFileContentPipe() {
  const std::lock_guard lock(mutex_);
  reader_gone_ = true;
  changed_.notify_all();
}

void* CFileContentPipe::GetInterfaceByNumber(int32_t number) {
  return stream_.GetInterfaceByNumber(number);
}

uint32_t CFileContentPipe::Read(void* buffer, uint32_t size) {
  std::unique_lock lock(mutex_);
  wanted_ = {static_cast<uint8_t*>(buffer), size};
  changed_.notify_all();
  changed_.wait(lock, [&] { return wanted_.empty() || state_ != State::Producing; });

  const auto received = static_cast<uint32_t>(size - wanted_.size());
  std::ranges::fill(wanted_, 0);
  wanted_ = {};
  return received;
}

bool CFileContentPipe::IsFinished() {
  const std::lock_guard lock(mutex_);
  return state_ == State::Finished;
}

bool CFileContentPipe::HasFailed() {
  const std::lock_guard lock(mutex_);
  return state_ == State::Failed;
}

void CFileContentPipe::WaitForProducer() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return producer_waits_ || state_ != State::Producing; });
}

void CFileContentPipe::Produce(FileSystemContent::IFileProducer& producer) {
  try {
    End(producer.Produce(&stream_) == 0 ? State::Finished : State::Failed);
  } catch (...) {
    End(State::Failed);
    throw;  // the thread makes an error entry of it
  }
}

bool CFileContentPipe::Deliver(std::span<const uint8_t> data) {
  std::unique_lock lock(mutex_);
  while (!data.empty()) {
    if (wanted_.empty()) {
      producer_waits_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return !wanted_.empty() || reader_gone_; });
      producer_waits_ = false;
      if (reader_gone_) return false;
    }
    const size_t count = std::min(data.size(), wanted_.size());
    std::memcpy(wanted_.data(), data.data(), count);
    data = data.subspan(count);
    wanted_ = wanted_.subspan(count);
    if (wanted_.empty()) changed_.notify_all();
  }
  return true;
}

void CFileContentPipe::End(State state) {
  const std::lock_guard lock(mutex_);
  state_ = state;
  changed_.notify_all();
}

}  // namespace vorx
