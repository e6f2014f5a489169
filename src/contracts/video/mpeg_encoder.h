// The MPEG encoder plug-ins, as the engine sees them: modules that turn a video file of another
// format into the MPEG program stream of a Video CD or a Super Video CD.
//
// A plug-in exports four C functions (see the types below): GetInterfaceVersion, which answers
// kEncoderInterfaceVersion; GetEncoderVersion, whose 16-bit answer ranks plug-ins against each
// other; CreateEncoderObject; and DestroyEncoderObject, which takes back what the former made.
//
// The objects keep their slot order under every Windows compiler: no virtual destructor, no
// overloads. Operations are counted from 0 in declaration order; the numbers in the comments are
// those slots.
//
// Threads: one object is used by one thread at a time, but Encode() may run on another thread
// than the one that opened the source. The callback is called on the thread that runs Encode().
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorx::video {

inline constexpr int32_t kEncoderInterfaceVersion = 5;

// Answers of the operations that answer a code: 0, or the plug-in's own nonzero code.
enum class EncoderResult : int32_t {
  Ok = 0,
  CannotOpenSource = 1,
  NoSourceOpen = 2,
  NoVideo = 3,
  WrongRecordSize = 4,
  BadParameters = 5,
  CannotOpenEncoder = 6,
  CannotWriteOutput = 7,
  CannotDecode = 8,
  Aborted = 9,
};

// The source as the plug-in found it.
struct MediaInfo {
  uint8_t has_video;  // 1 when it holds a video stream
  uint8_t has_audio;  // 1 when it holds an audio stream
  uint8_t reserved1[6];
  int32_t width;  // pixels
  int32_t height;
  uint32_t frame_count;  // video frames; 0 when unknown
  int32_t reserved2;
  double frame_rate;  // frames per second
  uint8_t reserved3[16];
};
static_assert(sizeof(MediaInfo) == 48);
static_assert(offsetof(MediaInfo, width) == 8 && offsetof(MediaInfo, height) == 12);
static_assert(offsetof(MediaInfo, frame_count) == 16 && offsetof(MediaInfo, frame_rate) == 24);

enum class EncodingTarget : int32_t { VideoCd = 0, SuperVideoCd = 1 };
enum class TvStandard : int32_t { Pal = 1, Ntsc = 2 };

// How the picture fills the frame of the target: stretched to all of it, whatever its aspect.
inline constexpr int32_t kScaleToFrame = 2;

// Room in each work-file path, the terminating zero included.
inline constexpr size_t kWorkPathLength = 255;

// What to make. GetEncodingParameters() fills the plug-in's defaults for the open source; the
// caller changes what it wants and hands the record to Encode().
struct EncodingParameters {
  uint32_t size;  // sizeof(EncodingParameters)
  EncodingTarget target;
  TvStandard tv_standard;
  int32_t scaling;         // kScaleToFrame
  int32_t video_bit_rate;  // bit/s
  int32_t audio_bit_rate;  // kbit/s, one of MPEG audio Layer II's rates
  // Files that the caller made for the plug-in's use and removes afterwards. The first one
  // receives the stream while it is written, the second one is not used.
  char16_t work_file[2][kWorkPathLength];
  uint8_t video;  // 1 to encode the video
  uint8_t audio;  // 1 to encode the sound
  uint8_t reserved[2];
};
static_assert(sizeof(EncodingParameters) == 1048);
static_assert(offsetof(EncodingParameters, video_bit_rate) == 16);
static_assert(offsetof(EncodingParameters, work_file) == 24);
static_assert(offsetof(EncodingParameters, work_file) + kWorkPathLength * 2 == 534);
static_assert(offsetof(EncodingParameters, video) == 1044);

// What the plug-in reports to while it encodes. The engine implements it.
class IEncoderCallback {
 public:
  virtual void Progress(int32_t percent) = 0;  // 0: 0 to 100
  virtual bool IsAlive() = 0;                  // 1: true
  virtual bool IsAborted() = 0;                // 2: true asks the plug-in to stop

 protected:
  ~IEncoderCallback() = default;
};

class IMpegEncoder {
 public:
  // The callback stays the caller's; null removes it.
  virtual void SetCallback(IEncoderCallback* callback) = 0;    // 0
  virtual EncoderResult OpenSource(const char16_t* path) = 0;  // 1
  virtual void CloseSource() = 0;                              // 2
  // `size` is sizeof(MediaInfo).
  virtual EncoderResult GetMediaInfo(uint32_t size, MediaInfo* info) = 0;  // 3
  // `size` is sizeof(EncodingParameters); the record's size field is set too.
  virtual EncoderResult GetEncodingParameters(uint32_t size,
                                              EncodingParameters* parameters) = 0;  // 4
  // Encodes the open source into the file `output`, which it replaces.
  virtual EncoderResult Encode(const char16_t* output,
                               const EncodingParameters* parameters) = 0;  // 5

 protected:
  ~IMpegEncoder() = default;
};

// The exports.
using GetInterfaceVersionFunction = int32_t();
using GetEncoderVersionFunction = uint16_t();
using CreateEncoderObjectFunction = IMpegEncoder*();
using DestroyEncoderObjectFunction = void(IMpegEncoder*);

inline constexpr char kGetInterfaceVersionExport[] = "GetInterfaceVersion";
inline constexpr char kGetEncoderVersionExport[] = "GetEncoderVersion";
inline constexpr char kCreateEncoderObjectExport[] = "CreateEncoderObject";
inline constexpr char kDestroyEncoderObjectExport[] = "DestroyEncoderObject";

}  // namespace vorx::video
