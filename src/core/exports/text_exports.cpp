/*
 * Hands display texts to the caller as tracked copies: the message for a wait reason, or the name
 * of a media type.
 */
#include "core/api/vorx_global.h"
#include "core/export_guard.h"
#include "core/text/message_file.h"
#include "core/tracked_memory.h"
#include "core/versions/medium_masks.h"
#include "vorx/burn.h"

using namespace vorx;

VORX_WCHAR* VorxGetLocalizedWaitCDTexts(int32_t reason) {
  return GuardExport(nullptr, [&] {
    const std::u16string text = LoadLocalizedText(reason, kWaitTextsSection);
    // A reason without a text gives null, whereas VorxGetTypeNameOfMedia copies an empty name too.
    return text.empty() ? nullptr : VorxMemDupW(text, u"VorxGetLocalizedWaitCDTexts");
  });
}

VORX_WCHAR* VorxGetTypeNameOfMedia(VORX_MEDIA_TYPE media) {
  return GuardExport(nullptr, [&] {
    // Kinds that are not writable are dropped before the name is chosen.
    const auto writable = MediumMaskFromAPIBits(media) & CVorxGlobal::GetWritableMediumTypes();
    const std::u16string name = media != VORX_MEDIA_NONE ? GetMediumTypeName(writable) : u"";
    return VorxMemDupW(name, u"VorxGetTypeNameOfMedia");
  });
}
