/*
 * Translates the caller's flags into burn settings, recorder properties and a book type, and
 * frames a burn with its error report. PrepareRecorderForBurn() runs before the burn, clearing the
 * last error and registering the recorder; StoreErrorLog() runs after it. The settings leave here
 * with speed 0, which ResolveWriteSpeed() can replace only when the media is known.
 */
#include "burn/call/burn_preparation.h"

#include "core/api/vorx_api.h"
#include "core/devices/medium_filter.h"
#include "core/errors/error_texts.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr uint64_t kSmallFileLimit = 0x8000;
constexpr int32_t kCdSingleSpeed = 150;

constexpr int32_t kBookTypeDvdRom = 0;
constexpr int32_t kBookTypeAutomatic = 253;
constexpr int32_t kBookTypeUnchanged = 255;

// The first match wins, so VORX_BURN_RAW_96 together with VORX_BURN_DISC_AT_ONCE gives UltraRaw96.
// With none of the four flags the disc is written track by track.
WriteMode GetWriteMode(uint32_t flags) {
  if (flags & VORX_BURN_AUDIO_MASTER) return WriteMode::AudioMaster;
  if (flags & VORX_BURN_AUDIO_MASTER_QR) return WriteMode::AudioMasterQuality;
  if (flags & VORX_BURN_RAW_96) return WriteMode::UltraRaw96;
  return flags & VORX_BURN_DISC_AT_ONCE ? WriteMode::DiscAtOnce : WriteMode::TrackAtOnce;
}

}  // namespace

void ApplyBurnFlagsToSettings(uint32_t flags, BurnSettings& settings, int32_t copy_count) {
  settings.write_mode = GetWriteMode(flags);
  // For the other modes the fallback keeps the value it came with.
  if (settings.write_mode == WriteMode::TrackAtOnce)
    settings.fallback_write_mode = WriteMode::TrackAtOnce;
  settings.write_speed = 0;
  settings.copy_count = copy_count;
  settings.speed_test = flags & VORX_BURN_SPEED_TEST;
  settings.simulate = flags & VORX_BURN_SIMULATE;
  settings.write = flags & VORX_BURN_WRITE;
  settings.verify = flags & VORX_BURN_VERIFY;
  settings.smart_scan = BurnSettings().smart_scan;
  settings.underrun_protection = flags & VORX_BURN_UNDERRUN_PROTECTION;
  settings.close_disc = !(flags & VORX_BURN_KEEP_DISC_OPEN);
  settings.ask_about_rewritable = flags & VORX_BURN_ASK_ABOUT_REWRITABLE;
  settings.keep_in_drive = flags & VORX_BURN_NO_EJECT;
  settings.cache_sources = false;
  settings.cache_small_files = true;
  settings.small_file_limit = kSmallFileLimit;
  settings.burn_context_value = 0;
}

bool PrepareRecorderForBurn(CRecorderInfo& device, uint32_t flags) {
  CVorxAPI& api = GetVorxAPI();
  api.ClearLastError();
  if (!device.IsRecorder()) {
    AddTextError(u"Error #2020", u"VorxBurnCommon", __LINE__);
    return false;
  }
  // A non-zero Forbid30MMAtLeast overrules the caller's flag. The property is set in either case,
  // so a true from an earlier burn does not linger.
  const bool pads =
      (flags & VORX_BURN_MINIMUM_RADIUS) && api.GetInt(u"Recorder\\", u"Forbid30MMAtLeast", 0) == 0;
  device.GetDriver()->SetProperty(DriveProperty::Dvd30mm, pads);
  api.SetActiveBurnRecorder(&device);
  return true;
}

int32_t ResolveWriteSpeed(CRecorderInfo& device, DISC_MEDIA_TYPE media, int32_t speed,
                          bool in_kilobytes) {
  if (speed == 0) return -1;
  if (in_kilobytes) return speed;
  const MediaTypeFilterHelper filter(&device, media);
  // The property is divided down to KB/s: 153600 gives 150, and a speed of 16 then means 2400.
  // Anything under 1024 becomes 0, and the CD's 150 stands in.
  const int32_t single = device.GetDriver()->GetProperty(DriveProperty::BaseSpeed) / 1024;
  // Multiplied in 64 bits, as 20,000,000 times 150 would already overflow 32. What is negative or
  // reaches kMaxSpeed turns into the fastest speed.
  const int64_t kilobytes = int64_t{speed} * (single != 0 ? single : kCdSingleSpeed);
  return kilobytes < 0 || kilobytes >= kMaxSpeed ? -1 : static_cast<int32_t>(kilobytes);
}

// The DVD-ROM flag wins over the one that keeps the book type. No value means that the recorder's
// mode is not touched at all, while kBookTypeUnchanged is a value that is sent to it.
std::optional<int32_t> DeriveModeByteFromBurnFlags(bool dvd_video, uint32_t flags) {
  if (flags & VORX_BURN_BOOK_TYPE_DVD_ROM) return kBookTypeDvdRom;
  if (flags & VORX_BURN_KEEP_BOOK_TYPE) return std::nullopt;
  return dvd_video ? kBookTypeAutomatic : kBookTypeUnchanged;
}

void StoreErrorLog(bool of_another_burn) {
  GetVorxAPI().SetLastErrorText(MakeErrorLog());
  if (!of_another_burn) GetVorxAPI().SetActiveBurnRecorder(nullptr);
  ERRClearErrors();
}

}  // namespace vorx
