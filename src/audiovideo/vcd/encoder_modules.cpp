/*
 * Chooses one MPEG encoder plug-in for the process and hands out encoder objects made by it.
 * SelectEncoderModule() reuses the loaded module or lets ChooseModule() pick one, then creates an
 * object and counts it in live_objects. EncoderObject::Reset() destroys the object and lowers the
 * count, and at zero the module is let go. The helpers that take the state expect its mutex to be
 * held; it is not recursive, so they must not call a function that locks it.
 */
#include "audiovideo/vcd/encoder_modules.h"

#include <mutex>
#include <optional>

#include "audiovideo/vcd/avi_vcd_file_item_error.h"
#include "contracts/module_names.h"
#include "platform/module.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

using namespace video;

// The highest version of the MPEG-2 plug-in that cannot serve.
constexpr uint16_t kLastUnusableMpeg2Version = 0x117;

struct LoadedModule {
  platform::Module module;
  int16_t version = 0;  // ranked as a signed value
};

// Which MPEG-1 name passed its probe. The answer outlives the loaded module and is reset by
// SetEncoderModuleNames().
enum class Mpeg1Choice { NotProbed, First, Next, None };

struct EncoderState {
  std::mutex mutex;
  EncoderModuleNames names;
  Mpeg1Choice mpeg1 = Mpeg1Choice::NotProbed;
  LoadedModule loaded;
  int32_t live_objects = 0;
};

EncoderModuleNames InstalledNames() {
  return {kMpeg1EncoderModule, kMpeg1EncoderModuleNext, kMpeg2EncoderModule};
}

EncoderState& State() {
  // Never deleted, so an encoder object released during process exit still finds the mutex and the
  // module.
  static EncoderState* const state = new EncoderState{.names = InstalledNames()};
  return *state;
}

// A module that declares the interface and a version. A probe also makes and destroys an object.
// Outside a probe a failure adds an entry.
std::optional<LoadedModule> LoadEncoderModule(const std::u16string& name, bool probe,
                                              std::u16string_view path) {
  LoadedModule loaded{.module = platform::Module::Load(name)};
  auto* interface_version =
      loaded.module.Find<GetInterfaceVersionFunction>(kGetInterfaceVersionExport);
  auto* encoder_version = loaded.module.Find<GetEncoderVersionFunction>(kGetEncoderVersionExport);
  bool usable = interface_version != nullptr && interface_version() == kEncoderInterfaceVersion &&
                encoder_version != nullptr;
  if (usable && probe) {
    auto* create = loaded.module.Find<CreateEncoderObjectFunction>(kCreateEncoderObjectExport);
    auto* destroy = loaded.module.Find<DestroyEncoderObjectFunction>(kDestroyEncoderObjectExport);
    // The trial object is made only if destroy exists too, or it could not be given back.
    IMpegEncoder* object = create != nullptr && destroy != nullptr ? create() : nullptr;
    if (object != nullptr) destroy(object);
    usable = object != nullptr;
  }
  if (!usable) {
    if (!probe) AddEncodingError(EncodingError::UnusableEncoder, path);
    return std::nullopt;
  }
  loaded.version = static_cast<int16_t>(encoder_version());
  return loaded;
}

// The probe runs once and does not keep its module, so ChooseModule() loads the chosen one again.
void ProbeEncoderModules(EncoderState& state, std::u16string_view path) {
  if (state.mpeg1 != Mpeg1Choice::NotProbed) return;
  if (LoadEncoderModule(state.names.mpeg1_first, true, path)) {
    state.mpeg1 = Mpeg1Choice::First;
  } else if (LoadEncoderModule(state.names.mpeg1_next, true, path)) {
    state.mpeg1 = Mpeg1Choice::Next;
  } else {
    state.mpeg1 = Mpeg1Choice::None;
  }
}

// Steps of the first selection: which module serves. False when none.
bool ChooseModule(EncoderState& state, std::u16string_view path) {
  const ErrorMark start;
  ProbeEncoderModules(state, path);
  std::optional<LoadedModule> mpeg1;
  if (state.mpeg1 != Mpeg1Choice::None) {
    mpeg1 = LoadEncoderModule(
        state.mpeg1 == Mpeg1Choice::First ? state.names.mpeg1_first : state.names.mpeg1_next, false,
        path);
  }
  std::optional<LoadedModule> mpeg2 = LoadEncoderModule(state.names.mpeg2, false, path);
  // This ends the selection even when an MPEG-1 plug-in was found. The cast makes the test
  // unsigned, unlike the ranking further down: 0x8000 is 32768 here and passes, but ranks as
  // -32768.
  if (mpeg2 && static_cast<uint16_t>(mpeg2->version) <= kLastUnusableMpeg2Version) return false;
  if (!mpeg1 && !mpeg2) {
    AddEncodingError(EncodingError::NoEncoder, path);
    return false;
  }
  const bool take_mpeg2 = mpeg2 && (!mpeg1 || mpeg2->version >= mpeg1->version);
  state.loaded = std::move(take_mpeg2 ? *mpeg2 : *mpeg1);
  // The other one's absence is no failure: its fatal entry would fail the burn.
  start.RollBack();
  return true;
}

void ForgetModuleWhenUnused(EncoderState& state) {
  if (state.live_objects == 0) state.loaded = LoadedModule();
}

}  // namespace

void SetEncoderModuleNames(const EncoderModuleNames& names) {
  EncoderState& state = State();
  std::lock_guard lock(state.mutex);
  // Live objects still need the loaded module for their destruction, so the call changes nothing
  // while there are some.
  if (state.live_objects != 0) return;
  state.names = names;
  state.mpeg1 = Mpeg1Choice::NotProbed;
  state.loaded = LoadedModule();
}

void RestoreEncoderModuleNames() { SetEncoderModuleNames(InstalledNames()); }

EncoderObject SelectEncoderModule(std::u16string_view path) {
  EncoderState& state = State();
  std::lock_guard lock(state.mutex);
  // A loaded module is used again without a new choice, so all live objects come from the same
  // one.
  if (!state.loaded.module && !ChooseModule(state, path)) return {};
  auto* create = state.loaded.module.Find<CreateEncoderObjectFunction>(kCreateEncoderObjectExport);
  IMpegEncoder* object = create != nullptr ? create() : nullptr;
  if (object == nullptr) {
    AddEncodingError(EncodingError::UnusableEncoder, path);
    // With no other object alive the module goes too, and the next call chooses afresh.
    ForgetModuleWhenUnused(state);
    return {};
  }
  ++state.live_objects;
  return EncoderObject(object);
}

uint16_t GetLoadedEncoderVersion() {
  EncoderState& state = State();
  std::lock_guard lock(state.mutex);
  return state.loaded.module ? static_cast<uint16_t>(state.loaded.version) : 0;
}

EncoderObject& EncoderObject::operator=(EncoderObject&& other) noexcept {
  if (this != &other) {
    // The object held so far goes back first. The count needs no change for the one taken over,
    // which only changes owner. Without the self check, Reset() would destroy the object that is
    // to be kept.
    Reset();
    object_ = other.object_;
    other.object_ = nullptr;
  }
  return *this;
}

void EncoderObject::Reset() {
  if (object_ == nullptr) return;
  EncoderState& state = State();
  std::lock_guard lock(state.mutex);
  auto* destroy =
      state.loaded.module.Find<DestroyEncoderObjectFunction>(kDestroyEncoderObjectExport);
  // The object must be destroyed before the count drops, since at zero the module that holds this
  // function is released.
  if (destroy != nullptr) destroy(object_);
  object_ = nullptr;
  --state.live_objects;
  ForgetModuleWhenUnused(state);
}

}  // namespace vorx
