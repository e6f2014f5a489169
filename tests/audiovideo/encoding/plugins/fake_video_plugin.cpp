// Encoder plug-ins and video converters for the tests, one module of each kind that the engine
// must tell apart. What the source file says decides what the encoder does:
//   "frames=N rate=R"  its media information;
//   "unreadable"       it cannot be opened;
//   "fail=N"           the encoding answers N;
//   "wait"             the encoding goes on until it is asked to stop.
// The encoded file tells what the encoder was asked for.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "contracts/video/mpeg_encoder.h"
#include "contracts/video/video_converter.h"
#include "platform/file_system.h"
#include "platform/unicode.h"
#include "vorx/types.h"

#ifndef FAKE_INTERFACE_VERSION
// The build may set this and FAKE_CREATES to get a different module from the same source. FAKE_ID
// and FAKE_VERSION have no default and must be defined by the build.
#define FAKE_INTERFACE_VERSION 5
#endif
#ifndef FAKE_CREATES
// With 0 the module loads but its CreateEncoderObject() returns null.
#define FAKE_CREATES 1
#endif

namespace {

using namespace vorx;
using namespace vorx::video;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::u16string& path) {
  std::ifstream file(ToUtf8(path), std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Takes the first match of "name=" and reads the number up to the first other character. In
// "frames=90 rate=30" the field "rate" gives 30, and a missing one gives the fallback.
int Field(const std::string& text, const std::string& name, int otherwise) {
  const size_t at = text.find(name + "=");
  return at == std::string::npos ? otherwise : std::atoi(text.c_str() + at + name.size() + 1);
}

// An empty path counts as missing without asking the file system. The pointer itself must not be
// null.
bool Exists(const char16_t* path) {
  platform::FileFacts facts;
  return path[0] != 0 && platform::QueryFile(path, &facts) == platform::kSuccess;
}

// OpenSource() must succeed before GetMediaInfo() and Encode(), which otherwise answer
// NoSourceOpen. The text it reads then steers both.
class FakeEncoder final : public IMpegEncoder {
 public:
  void SetCallback(IEncoderCallback* callback) override { callback_ = callback; }
  EncoderResult OpenSource(const char16_t* path) override {
    std::ifstream file(ToUtf8(path));
    source_ = ReadAll(path);
    // The stream tells a missing file from an empty one, which the text alone cannot do.
    open_ = file.good() && source_.find("unreadable") == std::string::npos;
    return open_ ? EncoderResult::Ok : EncoderResult::CannotOpenSource;
  }
  void CloseSource() override { open_ = false; }
  EncoderResult GetMediaInfo(uint32_t size, MediaInfo* info) override {
    // The caller passes the size of its own record, so a module built with another layout refuses
    // before writing into it.
    if (size != sizeof(MediaInfo)) return EncoderResult::WrongRecordSize;
    if (!open_) return EncoderResult::NoSourceOpen;
    *info = MediaInfo{.has_video = 1, .has_audio = 1, .width = 320, .height = 240};
    info->frame_count = static_cast<uint32_t>(Field(source_, "frames", 0));
    info->frame_rate = Field(source_, "rate", 0);
    return EncoderResult::Ok;
  }
  // Needs no open source, as the values are fixed. The reserved field carries FAKE_ID out to the
  // caller.
  EncoderResult GetEncodingParameters(uint32_t size, EncodingParameters* parameters) override {
    if (size != sizeof(EncodingParameters)) return EncoderResult::WrongRecordSize;
    *parameters = EncodingParameters{.size = size,
                                     .video_bit_rate = 1150000,
                                     .audio_bit_rate = 224,
                                     .video = 1,
                                     .audio = 1,
                                     .reserved = {FAKE_ID}};
    return EncoderResult::Ok;
  }
  EncoderResult Encode(const char16_t* output, const EncodingParameters* parameters) override {
    if (!open_) return EncoderResult::NoSourceOpen;
    if (callback_ != nullptr) callback_->Progress(50);
    // Ends before the output is created. Without a callback nobody could ask for the stop, so it
    // answers Aborted at once.
    if (source_.find("wait") != std::string::npos) {
      while (callback_ != nullptr && !callback_->IsAborted()) std::this_thread::yield();
      return EncoderResult::Aborted;
    }
    // The stream closes when the method returns, so the text is sure to be in the file only then
    // and not yet at Progress(100).
    std::ofstream file(ToUtf8(output), std::ios::binary);
    file << "target=" << static_cast<int>(parameters->target)
         << " tv=" << static_cast<int>(parameters->tv_standard)
         << " scaling=" << parameters->scaling << " video=" << parameters->video_bit_rate
         << " audio=" << parameters->audio_bit_rate
         << " work=" << (Exists(parameters->work_file[0]) && Exists(parameters->work_file[1]));
    if (callback_ != nullptr) callback_->Progress(100);
    // The output has been written even when this is a failure, so the caller has a file to remove
    // in that case too.
    return static_cast<EncoderResult>(Field(source_, "fail", 0));
  }

 private:
  IEncoderCallback* callback_ = nullptr;
  std::string source_;
  bool open_ = false;
};

#ifdef FAKE_CONVERTER
// Counted per module and read through FakeReleasedObjects(), since a released object can no longer
// be asked.
int released_objects = 0;

class FakeObject final : public IConvertObject {
 public:
  void Reserved() override {}
  void Release() override {
    ++released_objects;
    // The object destroys itself, so it must come from new and not be used afterwards.
    delete this;
  }
};

// Converts nothing: it answers what it was given, so that the test sees what reached it.
class FakeManager final : public IVideoConvertManager {
 public:
  explicit FakeManager(IApplicationService* service) : service_(service) {}
  void Reserved() override {}
  void Release() override { delete this; }
  void Reserved2() override {}
  // A null argument yields a null object, which lets a test see both outcomes.
  void Open(void* argument, IConvertObject** object) override {
    *object = argument != nullptr ? new FakeObject() : nullptr;
  }
  // The result is the source pointer itself and no new memory, so it must not be passed to
  // ReleaseMem().
  int32_t Convert(void* source, void*, void** result) override {
    *result = source;
    return 42;
  }
  // The sign tells whether a service reached the constructor.
  int32_t Forward(void*) override { return service_ != nullptr ? 7 : -7; }

 private:
  IApplicationService* service_;
};
#endif

}  // namespace

// C linkage keeps the exported names plain, so that they can be looked up by name in the loaded
// module.
extern "C" VORX_CDECL int32_t GetInterfaceVersion() { return FAKE_INTERFACE_VERSION; }
extern "C" VORX_CDECL uint16_t GetEncoderVersion() { return FAKE_VERSION; }

#ifdef FAKE_MPEG2_FLAG
// Without the macro the export is absent altogether, which differs from one that returns 0.
extern "C" VORX_CDECL uint8_t GetMPEG2PluginPtr() { return FAKE_MPEG2_FLAG; }
#endif

#ifdef FAKE_CONVERTER
// A converter module exports this group in place of the encoder functions, so the two kinds differ
// in the names they offer.
extern "C" VORX_CDECL IVideoConvertManager* CreateVideoConvertManager(
    IApplicationService* service) {
  return new FakeManager(service);
}
// Frees in the module's own runtime and fits only memory from malloc or its relatives.
extern "C" VORX_CDECL void ReleaseMem(void* memory) { std::free(memory); }
extern "C" VORX_CDECL int32_t FakeReleasedObjects() { return released_objects; }
#else
extern "C" VORX_CDECL IMpegEncoder* CreateEncoderObject() {
  return FAKE_CREATES ? new FakeEncoder() : nullptr;
}
// Deletes in the module that created the encoder. Null is accepted, as CreateEncoderObject() may
// have returned it.
extern "C" VORX_CDECL void DestroyEncoderObject(IMpegEncoder* encoder) {
  delete static_cast<FakeEncoder*>(encoder);
}
#endif
