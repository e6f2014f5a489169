// The audio plug-in manager (kelaudioplug) and the objects it hands out, as the engine sees them.
//
// The objects are COM-style: each interface starts with the three base operations (query, add a
// reference, release), takes the COM calling convention and keeps its slot order under every
// Windows compiler, so that a plug-in made elsewhere could take a place in it. Operations are
// counted from 0 in declaration order; the numbers in the comments are those slots. A slot that
// this system does not use is a `Reserved` operation that answers false or 0.
//
// References: what an out parameter hands out carries a reference that the receiver releases.
// Texts that an operation answers belong to the object and stay valid while it is held.
//
// Threads: the manager and its objects lock nothing. One thread uses one decoder or target item
// at a time; the manager is made and shut down by the library's start and end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vorx/audio.h"

namespace vorx::audio {

// A COM interface identifier, laid out as Windows lays out a GUID.
struct Iid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  friend constexpr bool operator==(const Iid& a, const Iid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (size_t i = 0; i < sizeof a.data4; ++i) {
      if (a.data4[i] != b.data4[i]) return false;
    }
    return true;
  }
};
static_assert(sizeof(Iid) == 16);

// The COM base. Query answers true and a held reference when the object offers the interface.
class IUnknownBase {
 public:
  virtual bool VORX_COM QueryInterface(const Iid& iid, void** object) = 0;  // 0
  virtual uint32_t VORX_COM AddRef() = 0;                                   // 1
  virtual uint32_t VORX_COM Release() = 0;                                  // 2

 protected:
  ~IUnknownBase() = default;
};

// The base interface itself; comparing two objects' answers for it tells whether they are one.
inline constexpr Iid kIidUnknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A PCM format: what a decoder delivers, what a file holds, what a target takes.
struct AudioFormat {
  int32_t sample_rate = 0;  // Hz
  int32_t bits_per_sample = 0;
  int32_t channels = 0;
  int32_t reserved[6] = {};
};
static_assert(sizeof(AudioFormat) == 36);

// CD audio: 44100 Hz, 16-bit signed little-endian, 2 channels.
inline constexpr AudioFormat kCdAudioFormat = {44100, 16, 2};

inline constexpr int64_t ByteRateOf(const AudioFormat& format) {
  return int64_t{format.sample_rate} * (format.bits_per_sample / 8) * format.channels;
}

// An error that the manager hands out for a failed open.
class IErrorObject : public IUnknownBase {
 public:
  virtual const char* VORX_COM GetText() = 0;    // 3: what failed
  virtual const char* VORX_COM GetDetail() = 0;  // 4: usually the path
 protected:
  ~IErrorObject() = default;
};

inline constexpr Iid kIidErrorText = {
    0x44e4ea72, 0x707f, 0x4650, {0x9c, 0x8b, 0xd1, 0xa9, 0x3a, 0x78, 0xea, 0x39}};
class IErrorText : public IErrorObject {
 public:
  virtual bool VORX_COM Reserved5() = 0;
  virtual const char16_t* VORX_COM GetWideText() = 0;  // 6
 protected:
  ~IErrorText() = default;
};

// How the engine opens a decoder: choose the plug-in by the file, and decode into the requested
// format. Other values are refused.
inline constexpr int32_t kAnyPlugin = -1;
inline constexpr uint32_t kOpenToDecode = 0x1010;

// The object that the entry point hands out.
class IAudioPluginManager : public IUnknownBase {
 public:
  virtual bool VORX_COM SetPluginFolder(const char* folder) = 0;  // 3: 8-bit path
  virtual bool VORX_COM Start() = 0;                              // 4
  virtual bool VORX_COM Reserved5() = 0;
  virtual bool VORX_COM Shutdown() = 0;  // 6: after it, only Release
  virtual bool VORX_COM Reserved7() = 0;
  virtual bool VORX_COM Reserved8() = 0;
  virtual bool VORX_COM Reserved9() = 0;
  virtual bool VORX_COM Reserved10() = 0;
  virtual bool VORX_COM Reserved11() = 0;
  virtual bool VORX_COM Reserved12() = 0;
  // 13: opens `path` (8-bit) for decoding into `format`. On failure `*error` may get an error.
  virtual bool VORX_COM OpenDecoder(const char* path, const AudioFormat* format,
                                    IUnknownBase** decoder, int32_t plugin, uint32_t flags,
                                    int32_t reserved, IErrorObject** error) = 0;
  // 14: makes a target item of a target plug-in that takes `format` (three words suffice).
  virtual bool VORX_COM CreateTargetItem(void* target, IUnknownBase** item, const int32_t* format,
                                         int32_t reserved) = 0;
  virtual bool VORX_COM Reserved15() = 0;
  virtual bool VORX_COM Reserved16() = 0;
  virtual bool VORX_COM Reserved17() = 0;
  // 18: a better error for `error`, or false.
  virtual bool VORX_COM TranslateError(IErrorObject* error, IErrorObject** better) = 0;

 protected:
  ~IAudioPluginManager() = default;
};

inline constexpr Iid kIidManagerWide = {
    0x0ac29fda, 0xacc1, 0x4697, {0x86, 0x34, 0x16, 0x2e, 0x73, 0x34, 0x8d, 0xc2}};
class IAudioPluginManagerWide : public IAudioPluginManager {
 public:
  virtual bool VORX_COM SetPluginFolderWide(const char16_t* folder) = 0;  // 19
  virtual bool VORX_COM OpenDecoderWide(const char16_t* path, const AudioFormat* format,
                                        IUnknownBase** decoder, int32_t plugin, uint32_t flags,
                                        int32_t reserved, IErrorObject** error) = 0;  // 20
 protected:
  ~IAudioPluginManagerWide() = default;
};

inline constexpr Iid kIidManagerProductKeys = {
    0xc86f7224, 0x343c, 0x4577, {0xbf, 0x6d, 0x12, 0xfa, 0x51, 0x7a, 0x0a, 0xa2}};
class IManagerProductKeys : public IUnknownBase {
 public:
  virtual bool VORX_COM SetProductKey(const char* key, int32_t reserved) = 0;  // 3
  virtual bool VORX_COM Reserved4() = 0;
  virtual bool VORX_COM SetProductFolder(const char* folder, int32_t reserved) = 0;  // 5
 protected:
  ~IManagerProductKeys() = default;
};

inline constexpr Iid kIidManagerKinds = {
    0x6860492d, 0xa637, 0x4932, {0xb9, 0xdf, 0xd5, 0x75, 0xe8, 0x1d, 0x1e, 0x32}};
class IManagerKinds : public IUnknownBase {
 public:
  virtual bool VORX_COM Reserved3() = 0;
  virtual bool VORX_COM EnableKind(int32_t kind, int32_t enable) = 0;  // 4
 protected:
  ~IManagerKinds() = default;
};

inline constexpr Iid kIidConfigureAll = {
    0xf50907a0, 0xc032, 0x4935, {0xa3, 0xe0, 0x83, 0x20, 0x03, 0xe4, 0x4f, 0x06}};
class IConfigureAll : public IUnknownBase {
 public:
  virtual bool VORX_COM ConfigureAll() = 0;  // 3
 protected:
  ~IConfigureAll() = default;
};

// What a plug-in is for, as its kind answers.
enum class PluginKind : int32_t { Decoder = 1, Target = 4 };

inline constexpr Iid kIidPluginList = {
    0xfc2e77b1, 0x6278, 0x452b, {0x97, 0x56, 0x7a, 0xc2, 0x4e, 0x80, 0x77, 0x78}};
class IPluginList : public IUnknownBase {
 public:
  virtual int32_t VORX_COM GetCount() = 0;                                    // 3
  virtual bool VORX_COM GetPlugin(int32_t index, IUnknownBase** plugin) = 0;  // 4
 protected:
  ~IPluginList() = default;
};

// The plug-in object: the list's entries, and what a decoder or target item names as its maker.
class IPlugin : public IUnknownBase {
 public:
  virtual const char* VORX_COM GetName() = 0;  // 3
  virtual PluginKind VORX_COM GetKind() = 0;   // 4
 protected:
  ~IPlugin() = default;
};

inline constexpr Iid kIidExtensions = {
    0x243c1749, 0x490a, 0x492e, {0x8f, 0x84, 0x01, 0xc3, 0x02, 0xd1, 0x25, 0x2d}};
class IExtensions : public IUnknownBase {
 public:
  virtual int32_t VORX_COM GetCount() = 0;                       // 3
  virtual const char* VORX_COM GetExtension(int32_t index) = 0;  // 4: without the dot
 protected:
  ~IExtensions() = default;
};

// The target interface of a target plug-in. Its table has no base operations: the object holds the
// base table's pointer right after this one, which is how TargetUnknown() finds it.
inline constexpr Iid kIidTarget = {
    0xbb980e93, 0x637f, 0x4373, {0x8f, 0x7d, 0xa8, 0xaa, 0x10, 0x3c, 0xa7, 0x32}};
class ITarget {
 public:
  // 0: lets the user set up the given target items of this plug-in.
  virtual bool VORX_COM Configure(IUnknownBase* const* items, int32_t count) = 0;
  // 1: 1 when Configure has settings to show, else 0.
  virtual uint8_t VORX_COM HasSettings() = 0;

 protected:
  ~ITarget() = default;
};
inline IUnknownBase* TargetUnknown(ITarget* target) {
  return reinterpret_cast<IUnknownBase*>(reinterpret_cast<void**>(target) + 1);
}

inline constexpr Iid kIidControl = {
    0xb388f5e3, 0x94b2, 0x40ff, {0xbc, 0xe9, 0x0a, 0xc8, 0xdb, 0xf5, 0x51, 0xcb}};
class IControl : public IUnknownBase {
 public:
  virtual bool VORX_COM Start(int32_t reserved) = 0;  // 3
  virtual bool VORX_COM Stop(int32_t reserved) = 0;   // 4
  virtual bool VORX_COM IsStarted() = 0;              // 5
 protected:
  ~IControl() = default;
};

inline constexpr Iid kIidDescription = {
    0xfa6a3cf1, 0xe837, 0x42c2, {0xad, 0xdc, 0x8b, 0x50, 0x44, 0xd6, 0x84, 0x8e}};
class IDescription : public IUnknownBase {
 public:
  // 3: for a target item: `value` is the address of the zero-terminated UTF-16 path to write.
  virtual bool VORX_COM Prepare(intptr_t value, int32_t reserved) = 0;
  virtual int32_t VORX_COM HasAudio() = 0;  // 4: non-zero when there is sound to deliver
 protected:
  ~IDescription() = default;
};

// Flag bits of the info interface.
inline constexpr uint32_t kInfoPreEmphasis = 0x40;
inline constexpr uint32_t kInfoHasTags = 0x80000;

inline constexpr Iid kIidInfo = {
    0xb7381fad, 0x0b9c, 0x4cbb, {0x9e, 0xb6, 0x7e, 0xd7, 0x3d, 0x8b, 0xf8, 0xf9}};
class IInfo : public IUnknownBase {
 public:
  virtual bool VORX_COM GetPlugin(IUnknownBase** plugin) = 0;  // 3: the plug-in that made it
  virtual uint32_t VORX_COM GetFlags() = 0;                    // 4
 protected:
  ~IInfo() = default;
};

// Length of a decoder whose length is not known.
inline constexpr int64_t kUnknownLength = -1;

inline constexpr Iid kIidDecoder = {
    0x3f1bcd1c, 0x90e7, 0x467b, {0x9f, 0x75, 0xe8, 0xd8, 0xe5, 0xd6, 0x1b, 0xda}};
class IDecoder : public IUnknownBase {
 public:
  virtual bool VORX_COM GetOutputFormat(AudioFormat* format) = 0;  // 3
  // 4: up to `size` bytes; false at the end or on a failure.
  virtual bool VORX_COM Decode(void* buffer, int32_t size, int32_t* delivered,
                               int32_t* reserved_out, int32_t reserved) = 0;
  virtual int64_t VORX_COM GetLength() = 0;  // 5: bytes of output, or kUnknownLength
 protected:
  ~IDecoder() = default;
};

// Nothing of its own: the way to a decoder's tags and options.
inline constexpr Iid kIidExtras = {
    0x97419caa, 0x38e4, 0x4a93, {0x98, 0x95, 0xe0, 0x3f, 0xb9, 0x6f, 0x25, 0x3e}};
class IExtras : public IUnknownBase {
 protected:
  ~IExtras() = default;
};

inline constexpr Iid kIidTexts = {
    0xd5741427, 0x89f9, 0x409b, {0x93, 0x49, 0x5b, 0x82, 0xe5, 0x20, 0x57, 0x1f}};
class ITexts : public IUnknownBase {
 public:
  virtual const char* VORX_COM GetTitle() = 0;   // 3: UTF-8; null or empty when absent
  virtual const char* VORX_COM GetArtist() = 0;  // 4
  virtual const char* VORX_COM GetAlbum() = 0;   // 5
 protected:
  ~ITexts() = default;
};

inline constexpr Iid kIidWideTexts = {
    0xa7bf373a, 0x1b3a, 0x4bb4, {0xa4, 0xdd, 0x7b, 0xd7, 0xa9, 0xcc, 0xab, 0x9d}};
class IWideTexts : public IUnknownBase {
 public:
  virtual const char16_t* VORX_COM GetTitle() = 0;   // 3
  virtual const char16_t* VORX_COM GetArtist() = 0;  // 4
  virtual const char16_t* VORX_COM GetAlbum() = 0;   // 5
 protected:
  ~IWideTexts() = default;
};

inline constexpr Iid kIidSeek = {
    0xbec79707, 0x7bac, 0x415b, {0x9f, 0x90, 0x48, 0xf9, 0xd8, 0x75, 0xb4, 0x0c}};
class ISeek : public IUnknownBase {
 public:
  // 3: the next Decode starts at this sample frame of the output. Answers 1, or 0 on failure.
  virtual int32_t VORX_COM SeekFrame(int64_t frame) = 0;

 protected:
  ~ISeek() = default;
};

inline constexpr Iid kIidFileFormat = {
    0x5d2ec9f0, 0x4f4f, 0x4507, {0xa0, 0xd6, 0x23, 0xd1, 0x22, 0xbb, 0x7c, 0x30}};
class IFileFormat : public IUnknownBase {
 public:
  virtual bool VORX_COM GetFileFormat(AudioFormat* format) = 0;  // 3: as the file holds it
 protected:
  ~IFileFormat() = default;
};

// Position of an index mark that the file does not have.
inline constexpr int64_t kNoIndexMark = -1;

inline constexpr Iid kIidIndexMarks = {
    0xb736158d, 0xf826, 0x46e9, {0xb8, 0xda, 0xdf, 0x80, 0x7b, 0xfd, 0x1c, 0x70}};
class IIndexMarks : public IUnknownBase {
 public:
  virtual int32_t VORX_COM GetCount() = 0;                  // 3
  virtual int64_t VORX_COM GetPosition(int32_t index) = 0;  // 4: sample frame of the output
 protected:
  ~IIndexMarks() = default;
};

inline constexpr Iid kIidDecoderOption = {
    0xe5759dd8, 0xb8a1, 0x430a, {0xa2, 0x9d, 0x6d, 0xb3, 0xf3, 0xd3, 0x0b, 0x8a}};
class IDecoderOption : public IUnknownBase {
 public:
  virtual bool VORX_COM SetOption(int32_t option, IErrorObject** error) = 0;  // 3
 protected:
  ~IDecoderOption() = default;
};

// Decoders of this system do not offer it: a decoder with it is refused in simulation.
inline constexpr Iid kIidDecoderExtension = {
    0xfca6fcc0, 0x332d, 0x4eb6, {0x90, 0x8e, 0x56, 0xbd, 0x12, 0x09, 0x0c, 0xe1}};
class IDecoderExtension : public IUnknownBase {
 public:
  virtual int32_t VORX_COM GetValue(int32_t which) = 0;  // 3
 protected:
  ~IDecoderExtension() = default;
};

// Tags, as entries (a file may hold several tag blocks) of name and value pairs; UTF-8.
inline constexpr Iid kIidTags = {
    0x0b922bd3, 0x3ef5, 0x4cd1, {0x8a, 0x2e, 0x5c, 0x6c, 0x67, 0x60, 0x6c, 0xdd}};
class ITags : public IUnknownBase {
 public:
  virtual int32_t VORX_COM GetEntryCount() = 0;                                             // 3
  virtual int32_t VORX_COM GetTagCount(int32_t entry) = 0;                                  // 4
  virtual const char* VORX_COM GetName(int32_t entry, int32_t tag) = 0;                     // 5
  virtual bool VORX_COM HasValue(int32_t entry, int32_t tag) = 0;                           // 6
  virtual const char* VORX_COM GetValue(int32_t entry, int32_t tag, int32_t reserved) = 0;  // 7
 protected:
  ~ITags() = default;
};

inline constexpr Iid kIidTargetSink = {
    0xb011fb4d, 0x3a88, 0x4a32, {0xbc, 0xd6, 0xdb, 0xf0, 0xdd, 0xbf, 0xcf, 0xc0}};
class ITargetSink : public IUnknownBase {
 public:
  // 3: takes `size` bytes in the item's format; false when they could not be written.
  virtual bool VORX_COM Write(const void* data, int32_t size, int32_t* reserved_out,
                              int32_t reserved) = 0;

 protected:
  ~ITargetSink() = default;
};

// The manager's entry point, exported as kManagerEntryPoint: hands out the manager with a
// reference.
using GetManagerFunction = bool VORX_CDECL(IAudioPluginManager** manager);
inline constexpr char kManagerEntryPoint[] = "Getkelaudioplug";

// Asks `object` for the interface `I` whose identifier is `iid`; null when it is not offered.
template <typename I>
I* Query(IUnknownBase* object, const Iid& iid) {
  void* answer = nullptr;
  if (object == nullptr || !object->QueryInterface(iid, &answer)) return nullptr;
  return static_cast<I*>(answer);
}

// Holds one reference to a COM object and releases it.
template <typename I>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(I* held) : held_(held) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : held_(other.held_) { other.held_ = nullptr; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      held_ = other.held_;
      other.held_ = nullptr;
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (held_ != nullptr) held_->Release();
    held_ = nullptr;
  }
  // For an out parameter: releases what was held.
  I** Out() {
    Reset();
    return &held_;
  }
  I* get() const { return held_; }
  I* operator->() const { return held_; }
  I& operator*() const { return *held_; }
  explicit operator bool() const { return held_ != nullptr; }
  // Hands the reference over.
  I* Detach() {
    I* held = held_;
    held_ = nullptr;
    return held;
  }

 private:
  I* held_ = nullptr;
};

template <typename I>
ComPtr<I> QueryPtr(IUnknownBase* object, const Iid& iid) {
  return ComPtr<I>(Query<I>(object, iid));
}

}  // namespace vorx::audio
