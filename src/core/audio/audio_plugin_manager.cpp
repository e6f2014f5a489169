/*
 * Loads the audio plug-in module once, sets up its manager and hands out references to it. Load()
 * tells the manager its folder and product before starting it, and enables the plug-in kinds
 * afterwards. The result is kept in `loaded`, without a lock, until UnloadAudioPluginManager()
 * gives it back.
 */
#include "core/audio/audio_plugin_manager.h"

#include "contracts/module_names.h"
#include "core/api/vorx_api.h"
#include "platform/code_page.h"
#include "platform/module.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using audio::ComPtr;
using audio::QueryPtr;

constexpr char16_t kLoaderSource[] = u"PMLoader";
// The product's place among the maker's settings, and the folder of the manager's own files in it.
constexpr char kProductKey[] = "Vorx\\Vorx 11";
constexpr char kManagerFolder[] = "AudioPlugins";
enum class ManagerKind : int32_t { Decoders = 0, Encoders = 1 };

// The manager's code lives in the module, so the module must stay loaded for as long as the
// pointer is used.
struct LoadedManager {
  platform::Module module;
  audio::IAudioPluginManager* manager = nullptr;
};
LoadedManager loaded;

void TellFolder(audio::IAudioPluginManager& manager, const std::u16string& folder) {
  // Find, not Get: loading the manager must not create an API object.
  if (CVorxAPI* api = FindVorxAPI()) api->settings().audio_plugin_folder = folder;
  // The wide call is preferred because a folder name may hold characters that the narrow code page
  // lacks.
  if (auto wide = QueryPtr<audio::IAudioPluginManagerWide>(&manager, audio::kIidManagerWide)) {
    wide->SetPluginFolderWide(folder.c_str());
  } else {
    manager.SetPluginFolder(ConvertToNarrow(folder).c_str());
  }
}

void TellProduct(audio::IAudioPluginManager& manager) {
  if (auto keys = QueryPtr<audio::IManagerProductKeys>(&manager, audio::kIidManagerProductKeys)) {
    keys->SetProductKey(kProductKey, 0);
    keys->SetProductFolder(kManagerFolder, 0);
  }
}

// A manager that refuses to enable both kinds is asked to run with neither rather than one.
void EnableKinds(audio::IAudioPluginManager& manager) {
  auto kinds = QueryPtr<audio::IManagerKinds>(&manager, audio::kIidManagerKinds);
  if (!kinds) return;
  const auto decoders = static_cast<int32_t>(ManagerKind::Decoders);
  const auto encoders = static_cast<int32_t>(ManagerKind::Encoders);
  if (!kinds->EnableKind(decoders, 1) || !kinds->EnableKind(encoders, 1)) {
    kinds->EnableKind(decoders, 0);
    kinds->EnableKind(encoders, 0);
  }
}

bool Load() {
  platform::Module module = platform::Module::Load(kAudioPluginModule);
  if (!module) return false;
  auto* get = module.Find<audio::GetManagerFunction>(audio::kManagerEntryPoint);
  if (get == nullptr) {
    AddTextError(u"Failed to load plug-in manager.", kLoaderSource, __LINE__, ErrorIcon::Hand);
    return false;
  }
  audio::IAudioPluginManager* manager = nullptr;
  if (!get(&manager) || manager == nullptr) return false;
  TellFolder(*manager, platform::GetLibraryFolder());
  TellProduct(*manager);
  manager->Start();
  EnableKinds(*manager);
  // Stored only when all has worked. After an earlier return `loaded` is still empty, so the next
  // request tries again.
  loaded.module = std::move(module);
  loaded.manager = manager;
  return true;
}

}  // namespace

ComPtr<audio::IAudioPluginManager> LoadAudioPluginManager() {
  if (loaded.manager == nullptr && !Load()) return {};
  // This reference is for the caller; the one in `loaded` remains.
  loaded.manager->AddRef();
  return ComPtr<audio::IAudioPluginManager>(loaded.manager);
}

void UnloadAudioPluginManager() {
  if (loaded.manager == nullptr) return;
  loaded.manager->Shutdown();
  loaded.manager->Release();
  // Null makes a second call do nothing. The module goes last, since Shutdown() and Release() run
  // its code.
  loaded.manager = nullptr;
  loaded.module = {};
}

}  // namespace vorx
