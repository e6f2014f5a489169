/*
 * Starts and stops the library, passes options and settings to it, and frees the blocks that other
 * exported functions hand out. VorxInit is VorxInitEx with fixed values for the ignored arguments.
 * The connect and init functions of the glue group just answer true, and its done function does
 * nothing.
 */
#include "core/api/life_cycle.h"
#include "core/api/options.h"
#include "core/api/vorx_api.h"
#include "core/export_guard.h"
#include "core/tracked_memory.h"
#include "platform/module.h"
#include "vorx/library.h"

using namespace vorx;

namespace {

// What the older start passes on for the newer one's reserved arguments, which are ignored.
constexpr uint32_t kInitReserved2 = 145;

}  // namespace

int32_t VorxInitEx(const VORX_SETTINGS* settings, const void*, uint32_t, void*) {
  return GuardExport(VORX_INIT_FAILED, [&] { return StartLibrary(settings); });
}

int32_t VorxInit(const VORX_SETTINGS* settings, const void* reserved) {
  return VorxInitEx(settings, reserved, kInitReserved2, nullptr);
}

VORX_BOOL VorxDone() { return GuardExport(true, StopLibrary); }

VORX_BOOL VorxAPIGlueConnect() { return true; }

VORX_BOOL VorxAPIGlueInitEx() { return true; }

void VorxAPIGlueDone() {}

void* VorxAPIGlueGetModuleHandle() {
  static constexpr char kInsideThisModule = 0;
  // The address of a static variable in this function lies inside this library, so it leads to the
  // library's own handle and not to that of the program using it.
  return platform::ModuleHandleOf(&kInsideThisModule);
}

int32_t VorxSetOption(int32_t option, void* value) {
  // Turns success into 0 and failure into -1; an exception counts as false and so gives -1 as
  // well.
  return GuardExport(false, [&] { return SetOption(option, value); }) ? 0 : -1;
}

int32_t VorxGetLimitation(int32_t code, const void* argument) {
  return GuardExport(-1, [&] { return GetLimitation(code, argument); });
}

void VorxSetUnicodeInterfaceUsed(VORX_BOOL used) {
  GuardExport([&] { GetVorxAPI().settings().unicode_interface_used = used; });
}

void VorxSetManifestUsed(VORX_BOOL used) {
  GuardExport([&] { GetVorxAPI().settings().manifest_used = used; });
}

void VorxFreeMem(void* block) { FreeTrackedBlock(block); }
