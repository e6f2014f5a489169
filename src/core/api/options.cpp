/*
 * Carries out the numbered options and limitation queries of the API, mostly by changing the
 * EngineSettings that CVorxAPI holds. What `value` points to depends on the option: a number, a
 * text, a handler variable or a place for a result, and for one option only its being null counts.
 * SetOption() answers false for an unknown option or a refused value.
 */
#include "core/api/options.h"

#include <utility>

#include "core/api/vorx_api.h"
#include "core/audio/audio_plugin_manager.h"
#include "core/devices/short_lead_out.h"
#include "core/text/message_file.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

// The fallback decides what a null pointer means for each option: -1 makes the write buffer size
// invalid, 0 switches overburning off, 1 switches the short lead-out on.
int32_t NumberOr(const void* value, int32_t fallback) {
  return value != nullptr ? *static_cast<const int32_t*>(value) : fallback;
}

// Swaps handlers: the caller's variable receives the previous one, so passing the same variable
// again restores it.
bool Exchange(CVorxAPI& api, VORX_DIALOG_HANDLER* handler) {
  if (handler == nullptr) return false;
  api.SetUserDialogCallback(std::exchange(*handler, api.GetUserDialogCallback()));
  return true;
}

bool Exchange(CVorxAPI& api, VORX_IDLE_HANDLER* handler) {
  if (handler == nullptr) return false;
  api.SetIdleCallback(std::exchange(*handler, api.GetIdleCallback()));
  return true;
}

// 0 selects the default size; a size out of range is refused and leaves the present one in place.
bool SetWriteBufferSize(EngineSettings& settings, int32_t size) {
  if (size < 0 || size > VORX_MAX_WRITE_BUFFER_SIZE) return false;
  settings.write_buffer_size = size != 0 ? size : EngineSettings::kDefaultWriteBufferSize;
  return true;
}

// Sets a fixed limit in blocks: 369000 enables CD overburning up to that size, 0 disables it. The
// whole switch word is replaced, not just the CD bit.
void SetCdOverburn(OverburnSettings& overburn, uint32_t size) {
  overburn.switches = size != 0 ? VORX_OVERBURN_CD : 0;
  overburn.relative = false;
  overburn.absolute_size = size;
}

// Sets a limit relative to the disc's capacity: 6750 allows that many blocks beyond it. A margin
// of 0 disables overburning and also clears the fixed limit.
void SetRelativeCdOverburn(OverburnSettings& overburn, uint32_t margin) {
  overburn.switches = margin != 0 ? VORX_OVERBURN_CD : 0;
  overburn.relative = margin != 0;
  overburn.margin = margin;
  if (margin == 0) overburn.absolute_size = 0;
}

// Detach() lets the pointer outlast the temporary that holds it; it is then the caller's to
// release.
void HandOutAudioPluginManager(void** manager) {
  if (manager) *manager = LoadAudioPluginManager().Detach();
}

void SetDvdOverburn(OverburnSettings& overburn, uint32_t size) {
  overburn.dvd_limited = size != 0;
  overburn.dvd_size = size;
}

}  // namespace

bool SetOption(int32_t option, void* value) {
  CVorxAPI& api = GetVorxAPI();
  EngineSettings& settings = api.settings();
  switch (option) {
    case VORX_OPTION_LANGUAGE:
      // Null is accepted and keeps the present language.
      if (value != nullptr) SelectLanguage(static_cast<const char16_t*>(value));
      return true;
    case VORX_OPTION_WRITE_BUFFER_SIZE: return SetWriteBufferSize(settings, NumberOr(value, -1));
    case VORX_OPTION_DIALOG_HANDLER: return Exchange(api, static_cast<VORX_DIALOG_HANDLER*>(value));
    case VORX_OPTION_IDLE_HANDLER: return Exchange(api, static_cast<VORX_IDLE_HANDLER*>(value));
    case VORX_OPTION_CD_OVERBURN: SetCdOverburn(settings.overburn, NumberOr(value, 0)); return true;
    case VORX_OPTION_DVD_OVERBURN:
      SetDvdOverburn(settings.overburn, NumberOr(value, 0));
      return true;
    case VORX_OPTION_RELATIVE_CD_OVERBURN:
      SetRelativeCdOverburn(settings.overburn, NumberOr(value, 0));
      return true;
    case VORX_OPTION_RELAX_VOLUME_NAMES:
      // The pointer itself is the flag: even the address of a 0 turns this on, whereas the option
      // below reads the number.
      settings.relax_volume_names = value != nullptr;
      return true;
    case VORX_OPTION_ALTERNATIVE_AUDIO_READING:
      settings.alternative_audio_reading = NumberOr(value, 0) != 0;
      return true;
    // Only the pointer is kept, so the caller's data must stay valid while the setting is in use;
    // null removes it.
    case VORX_OPTION_CROSS_FADES: settings.cross_fades = value; return true;
    case VORX_OPTION_QUERY_COUNTER:
    case VORX_OPTION_NO_OPERATION: return true;
    case VORX_OPTION_AUDIO_PLUGIN_MANAGER:
      HandOutAudioPluginManager(static_cast<void**>(value));
      return true;
    case VORX_OPTION_GENERATOR_VALUE:
      // Null keeps the present value and is answered with false.
      settings.generator_value = NumberOr(value, settings.generator_value);
      return value != nullptr;
    case VORX_OPTION_SHORT_LEAD_OUT:
      SetShortLeadOut(NumberOr(value, 1) != 0 ? kDefaultShortLeadOut : 0);
      return true;
    case VORX_OPTION_USER_DATA_FOLDER:
      settings.user_data_folder = AnsiPtrToWString(static_cast<const char*>(value));
      return true;
    default: return false;
  }
}

// Answers 1 for every code in the feature range. The value check gives 1 for a nonzero number but
// -1 for zero or null, the same as an unknown code; the volume name query gives 0 or 1.
int32_t GetLimitation(int32_t code, const void* argument) {
  constexpr int32_t kAllowed = 1;
  constexpr int32_t kUnknown = -1;
  if (code >= VORX_LIMITATION_FIRST_FEATURE && code <= VORX_LIMITATION_LAST_FEATURE) {
    return kAllowed;
  }
  if (code == VORX_LIMITATION_CHECK_VALUE) return NumberOr(argument, 0) != 0 ? kAllowed : kUnknown;
  if (code == VORX_LIMITATION_RELAXED_VOLUME_NAMES) {
    return GetVorxAPI().settings().relax_volume_names;
  }
  return kUnknown;
}

}  // namespace vorx
