/*
 * Loads the converter module at the first Convert or Open and passes calls on to the manager that
 * the module creates. Load takes a converter only after ProbeModule has examined both it and the
 * MPEG-2 plug-in. The manager is given the application service, through which it can ask for
 * temporary file names and the plug-in folder. One mutex covers the module, the manager and the
 * use count; Load expects it to be held already.
 */
#include "audiovideo/vcd/video_converter_module.h"

#include "contracts/module_names.h"
#include "contracts/video/mpeg_encoder.h"
#include "core/api/vorx_api.h"
#include "foundation/files/temp_files.h"
#include "platform/file_system.h"

namespace vorx {
namespace {

using namespace video;

constexpr char16_t kTempPrefix[] = u"VRNENC";
constexpr char16_t kPluginFolderName[] = u"VideoPlugins";

// The size counts characters including the terminator: five characters need a size of 6, and at 5
// the text is refused with the buffer untouched.
ServiceResult CopyText(const std::u16string& text, char16_t* buffer, uint32_t size) {
  if (buffer == nullptr || text.size() >= size) return ServiceResult::TooSmall;
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  return ServiceResult::Ok;
}

}  // namespace

CVideoConverterModule& CVideoConverterModule::OfProcess() {
  static CVideoConverterModule module(kVideoConverterModule, kMpeg2EncoderModule);
  return module;
}

CVideoConverterModule::CVideoConverterModule(std::u16string converter_name,
                                             std::u16string mpeg2_name)
    : converter_name_(std::move(converter_name)), mpeg2_name_(std::move(mpeg2_name)) {}

CVideoConverterModule::~CVideoConverterModule() {
  // The manager comes from the module, so it must go while module_ is still loaded; members are
  // destroyed only after this body.
  if (manager_ != nullptr) manager_->Release();
}

CVideoConverterModule::Probe CVideoConverterModule::ProbeModule(const std::u16string& name) {
  Probe probe{.module = platform::Module::Load(name)};
  auto* interface_version =
      probe.module.Find<GetInterfaceVersionFunction>(kGetInterfaceVersionExport);
  auto* mpeg2_flag = probe.module.Find<GetMpeg2PluginFlagFunction>(kGetMpeg2PluginFlagExport);
  auto* version = probe.module.Find<GetEncoderVersionFunction>(kGetEncoderVersionExport);
  // The MPEG-2 flag export may be absent, which reads as false. Without either of the other two,
  // the result is an empty probe, the same as for a module that did not load.
  if (interface_version == nullptr || version == nullptr) return {};
  interface_version();  // asked, as the plug-ins expect, but not judged
  probe.mpeg2 = mpeg2_flag != nullptr && mpeg2_flag() != 0;
  probe.version = version();
  return probe;
}

void CVideoConverterModule::Load() {
  if (module_) return;
  Probe mpeg2 = ProbeModule(mpeg2_name_);
  // An absent plug-in gives an empty probe and loading goes on; only one that is present but does
  // not declare itself MPEG-2 stops it. module_ is then still empty, so the next call probes
  // again.
  if (mpeg2.module && !mpeg2.mpeg2) return;
  mpeg2_plugin_ = mpeg2.mpeg2;
  Probe converter = ProbeModule(converter_name_);
  // A converter that is itself an MPEG-2 plug-in is refused.
  if (!converter.module || converter.mpeg2) return;
  module_ = std::move(converter.module);
  version_ = converter.version;
  auto* create = module_.Find<CreateVideoConvertManagerFunction>(kCreateVideoConvertManagerExport);
  if (create == nullptr) {
    if (users_ == 0) {
      module_ = platform::Module();
      version_ = 0;
    }
    return;
  }
  release_mem_ = module_.Find<ReleaseMemFunction>(kReleaseMemExport);
  if (release_mem_ == nullptr) return;
  manager_ = create(&GetVideoConverterApplicationService());
  // The manager itself counts as one use, besides one for each object from Open.
  if (manager_ != nullptr) ++users_;
}

uint16_t CVideoConverterModule::GetVersion() {
  std::lock_guard lock(mutex_);
  return version_;
}

int32_t CVideoConverterModule::Convert(void* source, void* target, void** result) {
  std::lock_guard lock(mutex_);
  Load();
  // Cleared before the manager is checked, so the caller finds null even when the answer is -1.
  if (result != nullptr) *result = nullptr;
  return manager_ != nullptr ? manager_->Convert(source, target, result) : -1;
}

IConvertObject* CVideoConverterModule::Open(void* argument) {
  std::unique_lock lock(mutex_);
  Load();
  if (manager_ == nullptr) return nullptr;
  ++users_;
  IConvertObject* object = nullptr;
  manager_->Open(argument, &object);
  // Release locks the same non-recursive mutex, so calling it with the lock held would deadlock.
  // With one use for the manager, a failed Open goes from 1 to 2 and back to 1.
  lock.unlock();
  if (object == nullptr) Release(nullptr);
  return object;
}

void CVideoConverterModule::Release(IConvertObject* object) {
  if (object != nullptr) object->Release();
  std::lock_guard lock(mutex_);
  --users_;
}

// Does not load the module, unlike Convert and Open.
int32_t CVideoConverterModule::Forward(void* argument) {
  std::lock_guard lock(mutex_);
  return manager_ != nullptr ? manager_->Forward(argument) : -1;
}

void CVideoConverterModule::ReleaseMem(void* memory) {
  std::lock_guard lock(mutex_);
  if (release_mem_ != nullptr && memory != nullptr) release_mem_(memory);
}

CVideoConverterModule& GetVideoConverterModule() {
  static CVideoConverterModule module(kVideoConverterModule, kMpeg2EncoderModule);
  return module;
}

ServiceResult CVideoConverterApplicationService::GetTempFileName(char16_t* buffer, uint32_t size) {
  const std::u16string name = CreateEmptyTempFile(GetVorxAPI().GetTempDirectory(), kTempPrefix);
  if (name.empty()) return ServiceResult::NoName;
  const ServiceResult result = CopyText(name, buffer, size);
  if (result != ServiceResult::Ok) platform::RemoveFile(name);
  return result;
}

ServiceResult CVideoConverterApplicationService::GetPluginFolder(PluginFolderKind kind,
                                                                 char16_t* buffer, uint32_t size) {
  const std::u16string& folder = platform::GetLibraryFolder();
  if (kind != PluginFolderKind::VideoPlugins || folder.empty()) return ServiceResult::NoFolder;
  // The name is appended without a separator, so the folder's text must end with one.
  return CopyText(folder + kPluginFolderName, buffer, size);
}

CVideoConverterApplicationService& GetVideoConverterApplicationService() {
  static CVideoConverterApplicationService service;
  return service;
}

}  // namespace vorx
