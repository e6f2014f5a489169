// The video converter module of the process. It is loaded by the first conversion operation and
// stays loaded for the rest of the process; until then its version is 0. Nothing reports an error
// entry: a missing or unsuitable module leaves it without a manager.
//
// Any thread may call it; one lock guards it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "contracts/video/video_converter.h"
#include "platform/module.h"

namespace vorx {

class CVideoConverterModule {
 public:
  // The process's converter and MPEG-2 encoder plug-in, by the modules' own names.
  static CVideoConverterModule& OfProcess();

 public:
  // The modules by name: the converter's, and the MPEG-2 encoder plug-in's, which must declare
  // itself one when it is installed.
  CVideoConverterModule(std::u16string converter_name, std::u16string mpeg2_name);
  // Releases the manager, then frees the module.
  ~CVideoConverterModule();
  CVideoConverterModule(const CVideoConverterModule&) = delete;
  CVideoConverterModule& operator=(const CVideoConverterModule&) = delete;

  // The converter's version; 0 while it is not loaded.
  uint16_t GetVersion();
  // Clears `*result`; -1 without a manager, else the manager's answer.
  int32_t Convert(void* source, void* target, void** result);
  // An object for `argument`, which the caller gives back through Release(); null without one.
  video::IConvertObject* Open(void* argument);
  // Releases `object` when given, and the use that Open() counted.
  void Release(video::IConvertObject* object);
  // -1 without a manager.
  int32_t Forward(void* argument);
  // Frees memory that the converter handed out.
  void ReleaseMem(void* memory);

  bool IsMpeg2Plugin() { return mpeg2_plugin_; }

 private:
  struct Probe {
    platform::Module module;
    bool mpeg2 = false;
    uint16_t version = 0;
  };
  static Probe ProbeModule(const std::u16string& name);
  void Load();  // with the lock held

  const std::u16string converter_name_;
  const std::u16string mpeg2_name_;
  std::mutex mutex_;
  platform::Module module_;
  int32_t users_ = 0;
  bool mpeg2_plugin_ = false;
  uint16_t version_ = 0;
  video::IVideoConvertManager* manager_ = nullptr;
  video::ReleaseMemFunction* release_mem_ = nullptr;
};

// The process's converter, of the installed modules' names.
CVideoConverterModule& GetVideoConverterModule();

// The service that the converter asks. Texts are cut at no character: a name that does not fit
// is refused.
class CVideoConverterApplicationService final : public video::IApplicationService {
 public:
  void* QueryInterface(const void*) override { return nullptr; }
  void Reserved() override {}
  void Delete() override {}  // the process's one instance is never deleted
  // In the engine's temporary folder; the file is removed again when its name does not fit.
  video::ServiceResult GetTempFileName(char16_t* buffer, uint32_t size) override;
  // The library's folder and "VideoPlugins".
  video::ServiceResult GetPluginFolder(video::PluginFolderKind kind, char16_t* buffer,
                                       uint32_t size) override;
};

CVideoConverterApplicationService& GetVideoConverterApplicationService();

}  // namespace vorx
