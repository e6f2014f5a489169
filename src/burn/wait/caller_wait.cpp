/*
 * Runs a burn's wait for a disc without a burn. A dummy context holds one recorder, settings
 * filled from the burn flags and a compilation that carries the needs_empty flag, and
 * WaitForDiscMulti works on these. The medium mask, the settings and the drive locks are in place
 * before that call. An image recorder takes another path, which asks for a file name and attaches
 * the file.
 */
#include "burn/wait/caller_wait.h"

#include "burn/call/burn_preparation.h"
#include "burn/job/image_target.h"
#include "burn/wait/wait_for_discs.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/devices/medium_filter.h"
#include "core/versions/medium_masks.h"
#include "robots/gui_managers.h"

namespace vorx {
namespace {

class CDummyCompilation final : public CCompilation {
 public:
  explicit CDummyCompilation(bool needs_empty) : needs_empty_(needs_empty) {}

  std::u16string_view GetName() const override { return u"CDummyCompilation"; }
  bool IsIncrementalWrite() override { return needs_empty_; }

 private:
  const bool needs_empty_;
};

class CDummyBurnContext final : public IBurnContext {
 public:
  explicit CDummyBurnContext(bool needs_empty) : compilation_(needs_empty) {}

  CRecArray& GetRecorders() override { return recorders_; }
  CCompilation& GetCompilation() override { return compilation_; }
  BurnSettings& GetSettings() override { return settings_; }

 private:
  CRecArray recorders_;
  CDummyCompilation compilation_;
  BurnSettings settings_;
};

// The image recorder's disc is its file.
bool WaitForImageFile(CRecorderInfo& device, VORX_MEDIA_TYPE media) {
  if (GetVorxAPI().image_output().IsAttached()) return true;
  const std::u16string name = AskForImageName().name;
  // A mask that names both CD and DVD counts as CD, so the image becomes a DVD only when no CD bit
  // is set.
  const bool is_dvd = !(media & VORX_MEDIA_CD) && (media & VORX_MEDIA_DVD_ANY);
  // An empty name ends the wait with false before the recorder is touched.
  return !name.empty() && VorxInitImageRecorder(ToHandle(&device), name.c_str(), 0,
                                                is_dvd ? VORX_MEDIA_DVD_ANY : VORX_MEDIA_CD) == 0;
}

}  // namespace

bool WaitForDisc(CRecorderInfo& device, VORX_MEDIA_TYPE media, uint32_t burn_flags,
                 const IDiscStamp* stamp, bool needs_empty) {
  if (device.HasCapability(DriveProperty::IsImageRecorder)) return WaitForImageFile(device, media);

  CDummyBurnContext context(needs_empty);
  CRecArray& recorders = context.GetRecorders();
  // The list belongs to the context, so the locks below and the wait itself work on this same
  // entry.
  recorders.Add(&device);
  // Keeps an error from an earlier call from passing for the outcome of this wait.
  GetVorxAPI().SetLastDriveError(DriveError::Ok);
  const DISC_MEDIA_TYPE mask = ConvertMediumTypeFromAPI(media);
  context.GetCompilation().SetMediumTypeMask(mask);
  ApplyBurnFlagsToSettings(burn_flags, context.GetSettings(), /*copy_count=*/1);

  // The recorder's manager goes before the global one, whose dialogs its robot may still hold.
  const std::unique_ptr<CAbstractGlobalRoboGuiManager> global =
      CreateAPIGlobalRoboGuiManager(nullptr);
  const std::unique_ptr<CAbstractRoboGuiManager> robot =
      CreateRecorderRoboGuiManager(global.get(), device, u"", /*use_printer=*/true);
  const WaitRobots robots = {.recorders = {robot.get()}, .global = global.get()};

  // Needs a name: as a temporary it would be destroyed at the end of this statement, not after the
  // wait.
  const MediaTypeFilterHelper filter(&device, mask, /*restrict_to_disc=*/true);
  recorders.LockDrives(true);
  recorders.LockMCN(true);
  return WaitForDiscMulti(context, stamp, robots);
}

}  // namespace vorx
