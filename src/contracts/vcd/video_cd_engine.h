// What the Video CD compilation and the module that lays out a Video CD's structures
// (kelvcdengine) know of each other. A caller may put its own content generator in place of the
// module's, so these interfaces keep their slot order under any compiler: one explicit destroy
// operation in slot 1 in place of a destructor, no overloads, no types of the standard library.
#pragma once

#include <cstdint>

#include "vorx/file_system_content.h"

namespace vorx::vcd_engine {

enum InterfaceId : int32_t {
  kMediaDescriptionId = 1,
  kMediaItemId = 1,
  kVideoItemId = 2,
  kPictureItemId = 3,
};

class InterfaceBase {
 public:
  // Itself or another of the object's interfaces; null for an id that it does not have.
  virtual InterfaceBase* GetInterface(int32_t id) = 0;
  // Ends the object; only those that say so may be destroyed by the other side.
  virtual void Destroy() = 0;

 protected:
  ~InterfaceBase() = default;
};

// One MPEG track. Times are in CD frames, sectors count from the track's first block.
class IVideoItem : public InterfaceBase {
 public:
  virtual int32_t GetPauseFrames() = 0;
  virtual int32_t GetVersion() = 0;  // 1
  virtual void Reserved4() = 0;
  virtual uint32_t GetBlockCount() = 0;  // the margins included
  virtual bool HasNumber() = 0;
  virtual int32_t GetNumber() = 0;  // of the CD track
  virtual uint32_t GetIFrameCount() = 0;
  virtual uint32_t GetIFrameSector(uint32_t index) = 0;
  virtual uint32_t GetPlayingTime() = 0;
  virtual uint32_t GetIFrameTime(uint32_t index) = 0;
  // What the track's streams are, as a Video CD's INFO file lists them.
  virtual uint8_t GetContentByte() = 0;
  virtual uint32_t GetHeight() = 0;
  virtual uint16_t GetTrackNumber16() = 0;
  virtual void SetEngineValue(int32_t value) = 0;
  virtual int32_t GetEngineValue() = 0;
  // -1 for an index past the last.
  virtual int32_t GetEntryPointSector(uint32_t index) = 0;
  virtual uint32_t GetEntryPointCount() = 0;

 protected:
  ~IVideoItem() = default;
};

// One item of the compilation as the engine sees it; the engine destroys it.
class IMediaItem : public InterfaceBase {
 public:
  virtual int32_t GetStartPosition() = 0;  // CD frames; -1 for none
  virtual bool IsVideo() = 0;
  virtual void Release() = 0;

 protected:
  ~IMediaItem() = default;
};

// The compilation, as the engine asks about it. Texts are UTF-16 and stay the compilation's.
class IVCDMediaDescription : public InterfaceBase {
 public:
  virtual bool IsSuperVideoCD() = 0;
  virtual bool GetSvcdVideosInMpegav() = 0;
  virtual bool GetSvcdEntriesIdSvd() = 0;
  virtual bool GetFakeScanData() = 0;
  virtual int32_t GetMediaCount() = 0;
  virtual int32_t GetVideoCount() = 0;
  virtual int32_t GetPictureCount() = 0;
  virtual int32_t GetIndexInKind(int32_t index) = 0;
  virtual IVideoItem* GetVideo(int32_t index) = 0;
  virtual IMediaItem* GetMedia(int32_t index) = 0;
  virtual InterfaceBase* GetPicture(int32_t index) = 0;
  virtual int32_t GetReserved13() = 0;
  virtual bool GetReserved14() = 0;
  virtual const char16_t* GetAlbumId() = 0;
  virtual int32_t GetVolumeCount() = 0;
  virtual int32_t GetVolumeNumber() = 0;
  virtual const char16_t* GetCDiFolder() = 0;
  virtual const char* GetCDiConfig(int32_t* length) = 0;

 protected:
  ~IVCDMediaDescription() = default;
};

// What the engine module makes for a compilation: it adds the Video CD's folders and files to the
// compilation's data part. Slots 5 and 7 to 9, 11 and 12 are the engine's own.
class IContentGenerator : public InterfaceBase {
 public:
  virtual bool BuildContent() = 0;
  virtual void PrepareCDiApplication(int32_t option) = 0;
  virtual void Prepare() = 0;
  virtual void Reserved5() = 0;
  virtual void AfterItemsChained() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;
  virtual void Reserved9() = 0;
  virtual void BeforePictures() = 0;
  virtual void Reserved11() = 0;
  virtual void Reserved12() = 0;
  virtual void Release() = 0;

 protected:
  ~IContentGenerator() = default;
};

// The engine module's entry point. `content` is the FileSystemContent view of the compilation's
// data part; both stay the compilation's. Null when it cannot make one.
inline constexpr char kCreateContentGeneratorName[] = "CreateVCDContentGenerator";
using CreateContentGeneratorFunction = IContentGenerator*(
    IVCDMediaDescription* description, FileSystemContent::IFileSystemDescContainer* content);

}  // namespace vorx::vcd_engine
