// The video converter module and its convert manager, as the engine sees them, and the service
// through which the manager asks the engine for temporary files and its plug-in folder.
//
// The module exports GetInterfaceVersion, GetEncoderVersion (its 16-bit version),
// CreateVideoConvertManager and ReleaseMem, and may export GetMPEG2PluginPtr. The objects keep
// their slot order under every Windows compiler; the numbers in the comments are those slots.
#pragma once

#include <cstdint>

namespace vorx::video {

// What the manager hands out; the receiver releases it.
class IConvertObject {
 public:
  virtual void Reserved() = 0;  // 0
  virtual void Release() = 0;   // 1

 protected:
  ~IConvertObject() = default;
};

class IVideoConvertManager {
 public:
  virtual void Reserved() = 0;   // 0
  virtual void Release() = 0;    // 1
  virtual void Reserved2() = 0;  // 2
  // An object for `argument`, through `object`; null when there is none.
  virtual void Open(void* argument, IConvertObject** object) = 0;          // 3
  virtual int32_t Convert(void* source, void* target, void** result) = 0;  // 4
  virtual int32_t Forward(void* argument) = 0;                             // 5

 protected:
  ~IVideoConvertManager() = default;
};

enum class ServiceResult : int32_t { Ok = 0, TooSmall = 1, NoName = 2, NoFolder = 3 };
enum class PluginFolderKind : int32_t { VideoPlugins = 0 };

// The engine's side; one instance serves the process.
class IApplicationService {
 public:
  virtual void* QueryInterface(const void* id) = 0;  // 0: answers null
  virtual void Reserved() = 0;                       // 1
  virtual void Delete() = 0;                         // 2
  // A new, empty file of the engine's temporary folder; `size` counts characters.
  virtual ServiceResult GetTempFileName(char16_t* buffer, uint32_t size) = 0;  // 3
  virtual ServiceResult GetPluginFolder(PluginFolderKind kind, char16_t* buffer,
                                        uint32_t size) = 0;  // 4

 protected:
  ~IApplicationService() = default;
};

using GetMpeg2PluginFlagFunction = uint8_t();  // nonzero for an MPEG-2 encoder plug-in
using CreateVideoConvertManagerFunction = IVideoConvertManager*(IApplicationService*);
using ReleaseMemFunction = void(void*);

inline constexpr char kGetMpeg2PluginFlagExport[] = "GetMPEG2PluginPtr";
inline constexpr char kCreateVideoConvertManagerExport[] = "CreateVideoConvertManager";
inline constexpr char kReleaseMemExport[] = "ReleaseMem";

}  // namespace vorx::video
