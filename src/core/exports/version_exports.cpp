/*
 * Tells the library's version and stores the one that the application expects. Both exist as one
 * folded number and as four separate parts, in the order major, minor, release, build.
 */
#include <algorithm>

#include "core/api/vorx_api.h"
#include "core/export_guard.h"
#include "vorx/library.h"

using namespace vorx;

uint32_t VorxGetAPIVersion() {
  return GuardExport(0, [] { return GetVorxAPI().GetLibraryVersion().Fold(); });
}

VORX_BOOL VorxGetAPIVersionEx(uint16_t* major, uint16_t* minor, uint16_t* release,
                              uint16_t* build) {
  // All four pointers are required; if one is null, none of the others is written.
  if (!major || !minor || !release || !build) return false;
  return GuardExport(false, [&] {
    const auto parts = GetVorxAPI().GetLibraryVersion().parts;
    *major = parts[0];
    *minor = parts[1];
    *release = parts[2];
    *build = parts[3];
    return true;
  });
}

VORX_BOOL VorxSetExpectedAPIVersion(uint32_t version) {
  return GuardExport(false, [&] {
    GetVorxAPI().SetExpectedVersion(InterfaceVersion::Unfold(version));
    return true;
  });
}

VORX_BOOL VorxSetExpectedAPIVersionEx(uint16_t major, uint16_t minor, uint16_t release,
                                      uint16_t build, uint16_t* previous) {
  return GuardExport(false, [&] {
    CVorxAPI& api = GetVorxAPI();
    // The old version must be copied out before the next line replaces it. The caller's array
    // needs room for four numbers, and null skips the copy.
    if (previous != nullptr) std::copy_n(api.GetExpectedVersion().parts.begin(), 4, previous);
    api.SetExpectedVersion({major, minor, release, build});
    return true;
  });
}
