#include "burn/burn_at_once/data_pipes.h"

#include <algorithm>

#include "foundation/files/buffered_file.h"
#include "platform/format.h"
#include "platform/system_error.h"
#include "support/errors/text_error.h"

namespace vorx::burn_at_once {
namespace {

using namespace FileSystemContent;

constexpr std::u16string_view kSource = u"BurnAtOnceRecorder";

class FilePipe final : public DataPipe {
 public:
  explicit FilePipe(std::u16string_view path) : file_(path, FileMode::Read, ExistingFile::Keep) {}

  // Opens the file now, so that a missing one shows before anything is written.
  bool Open() {
    const FileError error = file_.Open(FileMode::Read);
    if (error == kFileOk) return true;
    AddTextError(FormatStringW(u"Failed to open file %s\n%s", file_.GetFileName(),
                               platform::SystemErrorText(error)),
                 kSource, __LINE__);
    return false;
  }

  bool Read(void* buffer, uint32_t size, uint32_t& received) override {
    received = 0;
    if (failed_) return false;
    if (file_.Read(buffer, size, &received) != kFileOk) {
      AddTextError(FormatStringW(u"Failed to read file %s\n%s", file_.GetFileName(),
                                 platform::SystemErrorText(file_.GetError())),
                   kSource, __LINE__);
      failed_ = true;
      return false;
    }
    done_ = received == 0;
    return true;
  }

 private:
  CPortableWinPFile file_;
};

// The producer's side: it writes into the ring buffer and may ask where its file lies.
class ProducerSink final : public IDataInputStream2, public IBurnAtOnceInfo {
 public:
  ProducerSink(CFIFOBuffer& fifo, uint32_t start_sector) : fifo_(fifo), start_(start_sector) {}

  void* GetInterface(const char* name) override {
    const std::string_view asked = name ? name : "";
    if (asked == "IBurnAtOnceInfo") return static_cast<IBurnAtOnceInfo*>(this);
    if (asked == "IDataInputStream2" || asked == "IDataInputStream") {
      return static_cast<IDataInputStream2*>(this);
    }
    return nullptr;
  }
  void* GetInterfaceByNumber(int32_t number) override {
    return number == 0 ? static_cast<IDataInputStream2*>(this) : nullptr;
  }
  void* Destroy(uint32_t) override { return nullptr; }  // the pipe owns it
  bool WantsData() override { return true; }
  uint32_t GetStartSector() override { return start_; }

  // The buffer never has room for its whole capacity at once, so large writes go in pieces.
  bool Write2(const void* data, uint32_t size) override {
    const uint32_t piece_limit = fifo_.GetCapacity() / 2;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; done < size;) {
      const uint32_t piece = std::min(size - done, piece_limit);
      if (fifo_.Write(bytes + done, piece) != static_cast<int32_t>(piece)) return false;
      done += piece;
    }
    return true;
  }

 private:
  CFIFOBuffer& fifo_;
  const uint32_t start_;
};

class ProducerPipe final : public DataPipe {
 public:
  ProducerPipe(IFileProducer& producer, uint32_t start_sector, CFIFOBuffer& fifo)
      : fifo_(fifo),
        sink_(fifo, start_sector),
        thread_(u"CBurnAtOnceReadThread", [this, &producer] { Produce(producer); }) {
    fifo_.Reset();
    if (!thread_.StartThread()) failed_ = true;
  }

  // A producer that waits for room returns once the buffer is aborted.
  ~ProducerPipe() override {
    fifo_.Abort();
    thread_.WaitForThreadEnd();
  }

  bool Read(void* buffer, uint32_t size, uint32_t& received) override {
    received = 0;
    if (failed_ || producer_failed_) return Failed();
    const int32_t read = fifo_.Read(buffer, size);
    // The end is marked after the producer's last write, and a failure before the end.
    if (read < 0 && (fifo_.IsAborted() || producer_failed_)) return Failed();
    if (read <= 0) {
      done_ = true;
      return !thread_.WaitForThreadEnd() || !thread_.HasFailed() || Failed();
    }
    received = static_cast<uint32_t>(read);
    return true;
  }

 private:
  void Produce(IFileProducer& producer) {
    if (producer.Produce(&sink_) != 0) producer_failed_ = true;
    fifo_.SetEnd();
  }

  bool Failed() {
    failed_ = true;
    return false;
  }

  CFIFOBuffer& fifo_;
  ProducerSink sink_;
  std::atomic<bool> producer_failed_ = false;
  WorkerThread thread_;  // last, so that it ends before the rest
};

}  // namespace

std::unique_ptr<DataPipe> OpenFilePipe(std::u16string_view path) {
  auto pipe = std::make_unique<FilePipe>(path);
  return pipe->Open() ? std::move(pipe) : nullptr;
}

std::unique_ptr<DataPipe> OpenProducerPipe(IFileProducer& producer, uint32_t start_sector,
                                           CFIFOBuffer& fifo) {
  return std::make_unique<ProducerPipe>(producer, start_sector, fifo);
}

}  // namespace vorx::burn_at_once
