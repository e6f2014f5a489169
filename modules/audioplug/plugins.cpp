#include <array>

#include "modules/audioplug/objects.h"

namespace vorx::audioplug {
namespace {

using audio::PluginKind;

// Plug-in objects are the module's statics: they stay valid for as long as the module is loaded,
// and their counts, which the module's own reference keeps above 0, only keep the rules of COM.
class Plugin : public ComObject<audio::IPlugin, audio::IExtensions> {
 public:
  Plugin(const char* name, PluginKind kind, std::initializer_list<const char*> extensions)
      : name_(name), kind_(kind), extensions_(extensions) {}

  const char* VORX_COM GetName() override { return name_; }
  PluginKind VORX_COM GetKind() override { return kind_; }
  int32_t VORX_COM GetCount() override { return static_cast<int32_t>(extensions_.size()); }
  const char* VORX_COM GetExtension(int32_t index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    return extensions_[static_cast<size_t>(index)];
  }

 protected:
  void* Find(const Iid& iid) override {
    if (iid == audio::kIidExtensions) return static_cast<audio::IExtensions*>(this);
    return nullptr;
  }

 private:
  const char* name_;
  PluginKind kind_;
  std::vector<const char*> extensions_;
};

// The target interface comes first, so that the base table follows its pointer.
class WavTargetPlugin : public audio::ITarget, public Plugin {
 public:
  WavTargetPlugin() : Plugin("WAV", PluginKind::Target, {"wav"}) {}

  // A WAV file of CD audio has nothing to set up, so there is nothing to show.
  bool VORX_COM Configure(IUnknownBase* const* items, int32_t count) override {
    return items != nullptr && count > 0;
  }
  uint8_t VORX_COM HasSettings() override { return 0; }

 protected:
  void* Find(const Iid& iid) override {
    if (iid == audio::kIidTarget) return static_cast<audio::ITarget*>(this);
    return Plugin::Find(iid);
  }
};

Plugin& WavPlugin() {
  static Plugin plugin("WAV", PluginKind::Decoder, {"wav"});
  return plugin;
}
Plugin& AiffPlugin() {
  static Plugin plugin("AIFF", PluginKind::Decoder, {"aif", "aiff"});
  return plugin;
}
Plugin& Mp3Plugin() {
  static Plugin plugin("MP3", PluginKind::Decoder, {"mp3"});
  return plugin;
}
WavTargetPlugin& TargetPlugin() {
  static WavTargetPlugin plugin;
  return plugin;
}

}  // namespace

IUnknownBase* GetPlugin(PluginId id) {
  Plugin* plugin = nullptr;
  switch (id) {
    case PluginId::Wav: plugin = &WavPlugin(); break;
    case PluginId::Aiff: plugin = &AiffPlugin(); break;
    case PluginId::Mp3: plugin = &Mp3Plugin(); break;
    case PluginId::WavTarget: plugin = &TargetPlugin(); break;
  }
  if (plugin == nullptr) return nullptr;
  plugin->AddRef();
  return plugin->Identity();
}

audio::ITarget* GetWavTarget() { return &TargetPlugin(); }

}  // namespace vorx::audioplug
