/*
 * Offers BurnAtOnceRecorder to C callers in two ways: one call that runs the whole burn, or a
 * handle that is created, fed file by file and closed. Both ways pass through Prepare and
 * MakeRecorder, and Guarded turns what the recorder throws into a result code. A handle is the
 * recorder's own address: creation gives up ownership of it, and closing takes it back and deletes
 * the recorder. The error list is copied to the API log and the history after the recorder is
 * gone.
 */
#include "burn/burn_at_once/burn_at_once_recorder.h"
#include "burn/call/burn_preparation.h"
#include "core/api/life_cycle.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "core/progress/api_progress.h"
#include "core/report/history_log.h"
#include "platform/code_page.h"
#include "support/errors/text_error.h"
#include "vorx/burn_at_once.h"

using namespace vorx;
using burn_at_once::BurnAtOnceError;
using burn_at_once::BurnAtOnceRecorder;
using burn_at_once::Failure;
using burn_at_once::RecorderState;

namespace {

constexpr std::u16string_view kSource = u"APIBurnAtOnce";
// Either bit makes VorxBAOCloseHandle skip Finish.
constexpr uint32_t kCloseWithFailure = VORX_BAO_CLOSE_ABORTED | VORX_BAO_CLOSE_FAILED;

void Say(std::u16string_view text, int32_t line) { AddTextError(text, kSource, line); }

BurnAtOnceRecorder* FromHandle(VORX_BAO_HANDLE handle) {
  return reinterpret_cast<BurnAtOnceRecorder*>(handle);
}

// The report that VorxGetErrorLog hands out, and the history's copy of it.
void FlushErrorsToApiLog() {
  // The order matters: the history's text is read back from the API object after the error log has
  // been stored.
  StoreErrorLog();
  AppendHistoryLog(GetVorxAPI().GetLastErrorText());
}

// The same for every function: an abort gives 6, any other failure 3.
template <typename Body>
int32_t Guarded(Body body) {
  // The outer guard covers the handlers themselves: if Say throws while it reports an unexpected
  // exception, the caller still gets VORX_BAO_FAILED.
  return GuardExport(int32_t{VORX_BAO_FAILED}, [&]() -> int32_t {
    try {
      body();
      return VORX_BAO_OK;
    } catch (const BurnAtOnceError& error) {
      // No text is added here. The functions below call Say before they throw this error.
      return error.failure == Failure::Aborted ? VORX_BAO_ABORTED : VORX_BAO_FAILED;
    } catch (...) {
      Say(u"Unexpected exception", __LINE__);
      return VORX_BAO_FAILED;
    }
  });
}

// Prepare returns a refusal in `result`, while an exception shows in what Guarded returns, so
// callers must look at both. `options` is filled only when `result` is VORX_BAO_OK.
struct Preparation {
  int32_t result = VORX_BAO_OK;
  CRecorderInfo* device = nullptr;
  burn_at_once::RecorderOptions options;
};

// Checks the arguments and makes the device the recorder of the burn.
Preparation Prepare(VORX_DEVICE_HANDLE handle, const VORX_BURN_AT_ONCE* parameters, uint32_t flags,
                    int32_t speed) {
  Preparation prepared;
  // The qualified name picks the function for device handles; the local FromHandle is for recorder
  // handles.
  prepared.device = vorx::FromHandle(handle);
  if (!prepared.device || !prepared.device->GetDriver() || !parameters || !parameters->container) {
    Say(u"Invalid parameters", __LINE__);
    prepared.result = VORX_BAO_INVALID;
    return prepared;
  }
  if (!PrepareRecorderForBurn(*prepared.device, flags)) {
    prepared.result = VORX_BAO_INVALID;
    return prepared;
  }
  // A null folder becomes an empty string. The eject flag is a negative one, so flags of 0 eject
  // the disc at the end.
  prepared.options = {
      .buffer_folder = parameters->buffer_folder ? ConvertToWide(parameters->buffer_folder) : u"",
      .speed = ResolveWriteSpeed(*prepared.device, DISC_MEDIA_TYPE::DVD_ANY, speed,
                                 flags & VORX_BURN_SPEED_IN_KB),
      .eject_at_end = !(flags & VORX_BURN_NO_EJECT),
      .book_type = DeriveModeByteFromBurnFlags(/*dvd_video=*/true, flags)};
  return prepared;
}

// Moves the options out of `prepared`, so a Preparation serves for one recorder.
std::unique_ptr<BurnAtOnceRecorder> MakeRecorder(Preparation& prepared,
                                                 const VORX_BURN_AT_ONCE& parameters,
                                                 uint32_t flags, const VORX_PROGRESS* progress) {
  std::unique_ptr<CProgress> adapter;
  // Without a progress structure the adapter stays null and is handed on as null.
  if (progress)
    adapter = std::make_unique<CAPIProgress>(*progress, flags & VORX_BURN_DISABLE_ABORT);
  // The cast holds only for a pointer given out as IFileSystemDescContainer, which is what
  // VorxCreateFileSystemContainer returns.
  return std::make_unique<BurnAtOnceRecorder>(
      *prepared.device,
      *static_cast<FileSystemContent::IFileSystemDescContainer*>(parameters.container),
      std::move(adapter), std::move(prepared.options));
}

}  // namespace

int32_t VorxBurnAtOnce(VORX_DEVICE_HANDLE device, const VORX_BURN_AT_ONCE* parameters,
                       uint32_t flags, int32_t speed, const VORX_PROGRESS* progress) {
  // Declared first and so destroyed last, after the recorder.
  const LibraryInUse in_use;
  Preparation prepared;
  const int32_t checked = Guarded([&] { prepared = Prepare(device, parameters, flags, speed); });
  // For a null device Prepare returns normally, `checked` is VORX_BAO_OK and the caller gets
  // VORX_BAO_INVALID from `prepared.result`.
  if (checked != VORX_BAO_OK || prepared.result != VORX_BAO_OK) {
    return checked != VORX_BAO_OK ? checked : prepared.result;
  }
  std::unique_ptr<BurnAtOnceRecorder> recorder;
  const int32_t result = Guarded([&] {
    recorder = MakeRecorder(prepared, *parameters, flags, progress);
    recorder->Run();
  });
  // The recorder goes first, so that what its destruction logs is still in the report. The
  // separate guard keeps a failure here from changing the burn's result.
  GuardExport([&] {
    recorder.reset();
    FlushErrorsToApiLog();
  });
  return result;
}

int32_t VorxBAOCreateHandle(VORX_DEVICE_HANDLE device, const VORX_BURN_AT_ONCE* parameters,
                            uint32_t flags, int32_t speed, const VORX_PROGRESS* progress,
                            VORX_BAO_HANDLE* handle) {
  const LibraryInUse in_use;
  Preparation prepared;
  const int32_t checked = Guarded([&] { prepared = Prepare(device, parameters, flags, speed); });
  if (checked != VORX_BAO_OK || prepared.result != VORX_BAO_OK) {
    return checked != VORX_BAO_OK ? checked : prepared.result;
  }
  // Comes after the other arguments: a bad device together with a null `handle` gives
  // VORX_BAO_INVALID, not VORX_BAO_FAILED.
  if (!handle) {
    Say(u"No pointer for handle given", __LINE__);
    return VORX_BAO_FAILED;
  }
  *handle = nullptr;
  std::unique_ptr<BurnAtOnceRecorder> recorder;
  const int32_t result = Guarded([&] {
    recorder = MakeRecorder(prepared, *parameters, flags, progress);
    recorder->Start();
  });
  // Ownership passes to the caller only once Start has succeeded; on failure `*handle` keeps the
  // null set above.
  if (result == VORX_BAO_OK) {
    *handle = reinterpret_cast<VORX_BAO_HANDLE>(recorder.release());
    return result;
  }
  GuardExport([&] {
    // Null when MakeRecorder itself threw. Otherwise the recorder exists but did not start, and it
    // is released before it is deleted.
    if (recorder) {
      recorder->Release();
      recorder.reset();
      FlushErrorsToApiLog();
    }
  });
  return result;
}

int32_t VorxBAOOpenFile(VORX_BAO_HANDLE handle, const char* name, uint32_t* sector) {
  const LibraryInUse in_use;
  // Thrown inside Guarded instead of returned, so that the mapping to codes stays in one place:
  // General becomes VORX_BAO_FAILED.
  if (!handle)
    return Guarded([] {
      Say(u"NULL handle given", __LINE__);
      throw BurnAtOnceError{Failure::General};
    });
  return Guarded([&] {
    if (!name) {
      Say(u"No file name given", __LINE__);
      throw BurnAtOnceError{Failure::General};
    }
    // If OpenFile throws, `*sector` keeps the value that the caller had in it.
    const uint32_t first = FromHandle(handle)->OpenFile(ConvertToWide(name));
    if (sector) *sector = first;
  });
}

int32_t VorxBAOWriteToFile(VORX_BAO_HANDLE handle, const void* data, uint32_t size,
                           uint32_t* written) {
  const LibraryInUse in_use;
  // Cleared before the first check, so that a failed call reports 0 bytes.
  if (written) *written = 0;
  if (!handle)
    return Guarded([] {
      Say(u"NULL handle given", __LINE__);
      throw BurnAtOnceError{Failure::General};
    });
  return Guarded([&] {
    const uint32_t accepted = FromHandle(handle)->WriteToFile(data, size);
    if (written) *written = accepted;
  });
}

int32_t VorxBAOCloseFile(VORX_BAO_HANDLE handle) {
  const LibraryInUse in_use;
  if (!handle)
    return Guarded([] {
      Say(u"NULL handle given", __LINE__);
      throw BurnAtOnceError{Failure::General};
    });
  // A failure here does not end the handle; it must still go to VorxBAOCloseHandle.
  return Guarded([&] { FromHandle(handle)->CloseFile(); });
}

int32_t VorxBAOCloseHandle(VORX_BAO_HANDLE handle, uint32_t flags) {
  const LibraryInUse in_use;
  if (!handle)
    return Guarded([] {
      Say(u"NULL handle given", __LINE__);
      throw BurnAtOnceError{Failure::General};
    });
  // Takes the ownership back, so the handle is dead after this call whatever the result is.
  std::unique_ptr<BurnAtOnceRecorder> recorder(FromHandle(handle));
  int32_t result = VORX_BAO_OK;
  if (flags & kCloseWithFailure) {
    // With both bits set, aborted wins. The state is set before Release, which thus finds the
    // recorder already marked as ended.
    recorder->SetState(flags & VORX_BAO_CLOSE_ABORTED ? RecorderState::Aborted
                                                      : RecorderState::Failed);
    recorder->Release();
  } else {
    result = Guarded([&] { recorder->Finish(); });
    // A finish that fails leaves the drive to the release; one that succeeds has released it.
    if (result != VORX_BAO_OK) recorder->Release();
  }
  GuardExport([&] {
    recorder.reset();
    FlushErrorsToApiLog();
  });
  return result;
}
