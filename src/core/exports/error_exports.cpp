// These never make the API object: asking for errors must not start anything.
#include "core/api/vorx_api.h"
#include "core/errors/error_texts.h"
#include "core/export_guard.h"
#include "core/tracked_memory.h"
#include "vorx/devices.h"
#include "vorx/library.h"

using namespace vorx;

VORX_WCHAR* VorxGetLastError() {
  return GuardExport(nullptr, []() -> VORX_WCHAR* {
    // FindVorxAPI only looks for the object and may answer null. In that case, as when no entry
    // has a text, the caller gets null.
    const auto text = FindVorxAPI() ? DescribeLastError() : std::nullopt;
    return text ? VorxMemDupW(*text, u"VorxGetLastError") : nullptr;
  });
}

VORX_WCHAR* VorxGetLastErrors(int32_t count, uint32_t flags) {
  return GuardExport(nullptr, [&] {
    // An empty text is copied too, so having no errors gives an empty string here and not the null
    // of VorxGetLastError.
    const std::u16string text = FindVorxAPI() ? DescribeLastErrors(count, flags) : u"";
    return VorxMemDupW(text, u"VorxGetLastErrors");
  });
}

VORX_WCHAR* VorxGetErrorLog() {
  return GuardExport(nullptr, []() -> VORX_WCHAR* {
    return FindVorxAPI() ? VorxMemDupW(GetOrMakeErrorLog(), u"VorxGetErrorLog") : nullptr;
  });
}

void VorxClearErrors() {
  GuardExport([] {
    if (CVorxAPI* api = FindVorxAPI()) api->ClearLastError();
  });
}

void VorxGetLastDriveError(int32_t* state) {
  const CVorxAPI* api = FindVorxAPI();
  // Without an API object the caller's variable keeps its old value, so it should be set before
  // the call.
  if (state != nullptr && api != nullptr) *state = ToDeviceState(api->GetLastDriveError());
}
