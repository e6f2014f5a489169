/*
 * Extracts a range of blocks from an audio CD to a WAV file, to the caller's callbacks or to an
 * audio item. VorxDAE() checks its arguments, sets the read speed and runs ExtractAudio(), which
 * is given OpenTarget() as a factory for the target and a wrapper around the caller's progress
 * function. The outcome then becomes a return code, an error entry if the extraction left none,
 * and for a callback target a closing call to at_end or failed.
 */
#include <memory>

#include "audiovideo/audio/audio_extraction.h"
#include "audiovideo/audio/audio_item.h"
#include "audiovideo/audio/wave_pfile.h"
#include "compilation/items/callback_pfile.h"
#include "core/api/vorx_api.h"
#include "core/audio/audio_pfile.h"
#include "core/devices/device_handle.h"
#include "core/errors/error_texts.h"
#include "core/errors/localized_error.h"
#include "core/export_guard.h"
#include "core/versions/record_adapters.h"
#include "support/errors/error_list.h"
#include "vorx/burn.h"

using namespace vorx;

namespace {

constexpr int32_t kFastest = -1;

// Null for a kind that cannot take extracted audio.
std::unique_ptr<PFile> OpenTarget(const DataExchangeAdapter& exchange) {
  const auto& data = exchange.GetData();
  switch (exchange.GetKind()) {
    case VORX_EXCHANGE_WAV_FILE:
      return std::make_unique<CWavePFile>(exchange.GetFileName(), kCdSampleRate, kCdChannels,
                                          kCdBitsPerSample);
    case VORX_EXCHANGE_CALLBACKS: {
      const auto& callbacks = data.callbacks;
      if (callbacks.transfer == nullptr) return nullptr;
      // The callbacks are captured by value, so the target does not depend on the exchange record;
      // what user_data points to stays the caller's.
      return std::make_unique<CCallbackPFile>([callbacks](void* buffer, uint32_t count) {
        return callbacks.transfer(callbacks.user_data, static_cast<uint8_t*>(buffer), count);
      });
    }
    case VORX_EXCHANGE_AUDIO_ITEM:
      return std::make_unique<CAudioPFile>(static_cast<audio::IUnknownBase*>(data.audio_item.item),
                                           reinterpret_cast<intptr_t>(data.audio_item.format));
    default: return nullptr;
  }
}

// Whatever is neither an abort nor a failed write counts as a read error. Done does not get here,
// as VorxDAE() returns before.
ApiError ErrorOf(ExtractionResult result) {
  switch (result) {
    case ExtractionResult::Aborted: return ApiError::UserAbort;
    case ExtractionResult::WriteFailed: return ApiError::WriteError;
    default: return ApiError::ReadError;
  }
}

ExtractionResult Extract(CDRDriver& driver, const ExtractionRequest& request,
                         const DataExchangeAdapter& exchange, const VORX_DAE_PROGRESS* progress) {
  ExtractionProgress told;
  // Without a function from the caller, told stays empty. The lambda keeps the caller's pointer,
  // so the record must live until the extraction ends.
  if (progress != nullptr && progress->on_percent != nullptr) {
    told = [progress](int32_t percent) {
      return progress->on_percent(progress->user_data, percent) != 0;
    };
  }
  return ExtractAudio(
      driver, request, [&] { return OpenTarget(exchange); }, told);
}

}  // namespace

int32_t VorxDAE(VORX_DEVICE_HANDLE device, int32_t first_block, int32_t block_count,
                const VORX_DATA_EXCHANGE* target, int32_t speed,
                const VORX_DAE_PROGRESS* progress) {
  return GuardExport(VORX_DAE_FAILED, [&]() -> int32_t {
    CDRDriver* driver = BeginDeviceCall(device);
    if (driver == nullptr || target == nullptr) {
      // A null target is reported in the same way as a missing drive.
      KeepDriveResult(DriveError::NoDrive);
      return VORX_DAE_FAILED;
    }
    const DataExchangeAdapter exchange(*target);
    driver->SetReadSpeed(speed != 0 ? speed : kFastest);
    // Taken before the extraction, so that the check after it sees the entries added since.
    const ErrorMark mark;
    const ExtractionRequest request = {.first_block = first_block,
                                       .block_count = block_count,
                                       .reading = GetVorxAPI().settings().alternative_audio_reading
                                                      ? AudioSubChannel::Plain
                                                      : AudioSubChannel::None};
    const ExtractionResult result = Extract(*driver, request, exchange, progress);
    const bool callbacks = exchange.GetKind() == VORX_EXCHANGE_CALLBACKS;
    const auto& notify = target->data.callbacks;
    if (result == ExtractionResult::Done) {
      if (callbacks && notify.at_end != nullptr) notify.at_end(notify.user_data);
      return VORX_DAE_OK;
    }
    // This general entry is added only when there is no new one, so it does not follow a more
    // exact entry about the same failure.
    if (!mark.HasNewEntries()) ERRAdd(CLocalizedError(kApiErrorSource, __LINE__, ErrorOf(result)));
    if (callbacks && notify.failed != nullptr) notify.failed(notify.user_data);
    return VORX_DAE_FAILED;
  });
}
