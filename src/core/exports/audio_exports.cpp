/*
 * Offers the audio plug-ins to C callers: describing one, making a target item, configuring and
 * releasing items. Plug-ins are addressed by their index in the manager's list, and their
 * abilities are found by querying for interfaces. References are held by ComPtr, or by HeldTarget
 * for the target interface. An item leaves as a VorxAudioItem pointer, which is really an
 * IUnknownBase pointer whose reference the caller owns until VorxAudioCloseItem.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "core/audio/audio_plugin_manager.h"
#include "core/export_guard.h"
#include "vorx/audio.h"

using namespace vorx;
using namespace vorx::audio;

namespace {

// The format that target items are made for: CD audio's rate, bits and channels.
constexpr int32_t kTargetFormat[] = {kCdAudioFormat.sample_rate, kCdAudioFormat.bits_per_sample,
                                     kCdAudioFormat.channels};

// Cuts the text to the field: 300 bytes become 255 and the terminating zero, which takes the last
// of the 256.
void CopyText(char (&field)[VORX_AUDIO_FORMAT_TEXT], const std::string& text) {
  const size_t length = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// The plug-in at `index` of the manager's list; empty when there is none.
ComPtr<IPlugin> PluginAt(IAudioPluginManager& manager, int32_t index) {
  auto list = QueryPtr<IPluginList>(&manager, kIidPluginList);
  if (!list || index < 0 || index >= list->GetCount()) return {};
  ComPtr<IUnknownBase> plugin;
  if (!list->GetPlugin(index, plugin.Out()) || !plugin) return {};
  // The list hands out plug-in objects; their first table is the plug-in interface.
  return ComPtr<IPlugin>(static_cast<IPlugin*>(plugin.Detach()));
}

// The target interface of a plug-in, with its reference held through its base table.
class HeldTarget {
 public:
  explicit HeldTarget(IUnknownBase* plugin) : target_(Query<ITarget>(plugin, kIidTarget)) {}
  // A copy would release the one reference a second time.
  HeldTarget(const HeldTarget&) = delete;
  HeldTarget& operator=(const HeldTarget&) = delete;
  ~HeldTarget() {
    // The target may be null when the query found none, so users of get() must check it too.
    if (target_ != nullptr) TargetUnknown(target_)->Release();
  }
  ITarget* get() const { return target_; }

 private:
  ITarget* target_;
};

// False when a text is missing.
bool JoinExtensions(IExtensions& extensions, std::string& joined) {
  const int32_t count = extensions.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const char* extension = extensions.GetExtension(i);
    if (extension == nullptr) return false;
    // The comma goes in only once there is text before it: "ogg" and "oga" give "ogg,oga", with
    // none at either end.
    if (!joined.empty()) joined += ',';
    joined += extension;
  }
  return true;
}

// Works on a record that the caller has cleared and fills it step by step. A failure on the way
// answers 0 but leaves the name that was already copied, so the result decides whether the record
// counts.
VORX_BOOL FillFormatInfo(int32_t index, VorxAudioFormatInfo& info) {
  ComPtr<IAudioPluginManager> manager = LoadAudioPluginManager();
  if (!manager) return 0;
  ComPtr<IPlugin> plugin = PluginAt(*manager, index);
  if (!plugin) return 0;
  const char* name = plugin->GetName();
  if (name == nullptr) return 0;
  CopyText(info.name, name);
  info.is_target = plugin->GetKind() == PluginKind::Target ? 1 : 0;
  // A plug-in without this interface still counts as described. Its extensions stay empty and
  // has_settings stays 0 from the clearing, even if it is a target.
  auto extensions = QueryPtr<IExtensions>(plugin.get(), kIidExtensions);
  if (!extensions) return 1;
  std::string joined;
  if (!JoinExtensions(*extensions, joined)) return 0;
  CopyText(info.extensions, joined);
  if (info.is_target == 1) {
    HeldTarget target(plugin.get());
    if (target.get() == nullptr) return 0;
    info.has_settings = target.get()->HasSettings();
  }
  return 1;
}

// Goes from an item through its info interface to the plug-in that made it; empty when either step
// fails.
ComPtr<IUnknownBase> PluginOfItem(IUnknownBase* item) {
  auto info = QueryPtr<IInfo>(item, kIidInfo);
  ComPtr<IUnknownBase> plugin;
  if (!info || !info->GetPlugin(plugin.Out())) return {};
  return plugin;
}

// Under COM's rules only the pointer for the base interface identifies an object; other interface
// pointers of one object may differ. The null test keeps two failed queries from passing as the
// same object.
bool SameObject(IUnknownBase* a, IUnknownBase* b) {
  auto identity_a = QueryPtr<IUnknownBase>(a, kIidUnknown);
  auto identity_b = QueryPtr<IUnknownBase>(b, kIidUnknown);
  return identity_a && identity_a.get() == identity_b.get();
}

int32_t ConfigureAll() {
  ComPtr<IAudioPluginManager> manager = LoadAudioPluginManager();
  auto all = QueryPtr<IConfigureAll>(manager.get(), kIidConfigureAll);
  if (!all) return 0;
  return all->ConfigureAll() ? 1 : 2;
}

// Needs at least one item, since the first is read without a check. Each further item must belong
// to the first one's plug-in, and this is settled before Configure is called: one foreign item
// among three gives 0 and nothing is configured.
int32_t ConfigureItems(IUnknownBase* const* items, int32_t count) {
  ComPtr<IUnknownBase> plugin = PluginOfItem(items[0]);
  if (!plugin) return 0;
  for (int32_t i = 1; i < count; ++i) {
    ComPtr<IUnknownBase> other = PluginOfItem(items[i]);
    if (!other || !SameObject(plugin.get(), other.get())) return 0;
  }
  HeldTarget target(plugin.get());
  if (target.get() == nullptr) return 0;
  return target.get()->Configure(items, count) ? 1 : 2;
}

}  // namespace

VORX_BOOL VorxAudioGetFormatInfo(int32_t index, VorxAudioFormatInfo* info) {
  if (info == nullptr) return 0;
  *info = {};
  return GuardExport(0, [&] { return FillFormatInfo(index, *info); });
}

VorxAudioItem* VorxAudioCreateTargetItem(int32_t index) {
  return GuardExport(static_cast<VorxAudioItem*>(nullptr), [&]() -> VorxAudioItem* {
    ComPtr<IAudioPluginManager> manager = LoadAudioPluginManager();
    if (!manager) return nullptr;
    ComPtr<IPlugin> plugin = PluginAt(*manager, index);
    if (!plugin) return nullptr;
    HeldTarget target(plugin.get());
    if (target.get() == nullptr) return nullptr;
    ComPtr<IUnknownBase> item;
    if (!manager->CreateTargetItem(target.get(), item.Out(), kTargetFormat, 0) || !item) {
      return nullptr;
    }
    // Detach hands the reference to the caller; otherwise the ComPtr would release the item on
    // return.
    return reinterpret_cast<VorxAudioItem*>(item.Detach());
  });
}

int32_t VorxAudioGUIConfigureItem(VorxAudioItem* const* items, int32_t count) {
  return GuardExport(0, [&] {
    // Either a null array or a count of 0 means every plug-in, so the items are not looked at in
    // that case.
    if (items == nullptr || count == 0) return ConfigureAll();
    // A negative count would reach the plug-in.
    if (count < 0) return 0;
    return ConfigureItems(reinterpret_cast<IUnknownBase* const*>(items), count);
  });
}

VORX_BOOL VorxAudioCloseItem(VorxAudioItem* item) {
  if (item == nullptr) return 0;
  return GuardExport(0, [&] {
    // Gives back the one reference that VorxAudioCreateTargetItem passed out, so the pointer must
    // not be used by the caller afterwards.
    reinterpret_cast<IUnknownBase*>(item)->Release();
    return 1;
  });
}
