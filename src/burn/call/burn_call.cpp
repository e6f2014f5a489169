/*
 * Turns one call of the interface into a finished burn and a result code. Burn() checks the
 * arguments, claims the process's single turn and readies the recorder; BurnFormat() then fetches
 * a builder from the format table, and BuildAndBurn() has it make the compilation before speed,
 * write mode and book type are settled and the data is written. Failures come back up as an
 * ApiError while their texts gather in the error list. That list decides part of the result, so it
 * is stored and emptied only after the result is known.
 */
#include "burn/call/burn_call.h"

#include <algorithm>
#include <atomic>

#include "burn/call/burn_preparation.h"
#include "burn/call/compilation_builder.h"
#include "burn/job/burn_cd.h"
#include "core/api/vorx_api.h"
#include "core/errors/error_texts.h"
#include "core/errors/localized_error.h"
#include "core/export_guard.h"
#include "core/versions/write_record_check.h"
#include "platform/format.h"
#include "support/errors/text_error.h"
#include "support/media_info.h"

namespace vorx {
namespace {

struct Format {
  int32_t code;
  std::u16string_view name;
  MakeBuilderFunction* make_builder = nullptr;  // null for one that the engine cannot write
};

constexpr Format kFormats[] = {
    {VORX_FORMAT_ISO_AUDIO, u"data discs", MakeDiscBuilder},
    {VORX_FORMAT_CONTAINER, u"containers", MakeContainerBuilder},
    {VORX_FORMAT_VIDEO_CD, u"Video CDs", MakeVideoCdBuilder},
    {VORX_FORMAT_IMAGE, u"images and cue sheets", MakeImageBuilder},
    {VORX_FORMAT_FREESTYLE, u"free-style discs", MakeFreeStyleBuilder},
    {VORX_FORMAT_COPY, u"disc copies", MakeCopyBuilder},
    {VORX_FORMAT_BACKUP, u"backups", MakeBackupBuilder},
    {VORX_FORMAT_EXTENDED, u"extended compilations", MakeExtendedBuilder},
};

// The running burn's progress, recorder and report are the process's own: one burn at a time.
std::atomic<bool> burn_running = false;

// Claims `burn_running` for its scope. exchange() sets the flag and answers its old value in one
// step, so of two threads arriving together just one reads false and gets the turn.
class BurnTurn {
 public:
  BurnTurn() : taken_(!burn_running.exchange(true)) {}
  ~BurnTurn() {
    // A refused call must not clear the flag, or a third call could start while the first burn
    // still runs.
    if (taken_) burn_running = false;
  }
  BurnTurn(const BurnTurn&) = delete;
  BurnTurn& operator=(const BurnTurn&) = delete;

  bool taken() const { return taken_; }

 private:
  const bool taken_;
};

constexpr auto kRecorderConditionCode = static_cast<int32_t>(DriveError::RecorderCondition);
// Also the value before the query, so a recorder that answers Ok without filling it in counts as
// having no book types.
constexpr int32_t kNoBookTypes = 255;

// Sets the recorder's book type for one burn.
class ScopedBookType {
 public:
  ScopedBookType(CDRDriver& driver, std::optional<int32_t> mode) : driver_(driver) {
    // Leaving here keeps `saved_` empty, and the destructor then restores nothing.
    if (!mode || !HasBookTypes()) return;
    saved_ = driver_.GetProperty(DriveProperty::BookTypeMode);
    driver_.SetProperty(DriveProperty::BookTypeMode, *mode);
  }
  ~ScopedBookType() {
    if (saved_ && HasBookTypes()) driver_.SetProperty(DriveProperty::BookTypeMode, *saved_);
  }

 private:
  bool HasBookTypes() const {
    int32_t abilities = kNoBookTypes;
    return driver_.QueryProperty(DriveProperty::BookTypeAbilities, &abilities) == DriveError::Ok &&
           abilities != kNoBookTypes;
  }

  CDRDriver& driver_;
  std::optional<int32_t> saved_;
};

// However the call ends, no recorder stays in progress.
struct ActiveRecorderScope {
  ~ActiveRecorderScope() { GetVorxAPI().SetActiveBurnRecorder(nullptr); }
};

// Disc-at-once passes without a look at the media's modes. `flags` must be the adjusted ones,
// since a builder may have added that flag for media that cannot be written track by track.
bool CheckWriteMode(uint32_t flags, DISC_MEDIA_TYPE media) {
  if ((flags & VORX_BURN_DISC_AT_ONCE) ||
      HasAny(GetSupWriteMode(media), SupportedWriteModes::TrackAtOnce))
    return true;
  ERRAdd(CTextError(u"Track-at-once writing is not supported on this media", kApiErrorSource,
                    __LINE__, /*detail_only=*/false));
  return false;
}

// Answers the kind of failure; none for success.
// The book type stays set until the result and the caller's log are made.
std::optional<ApiError> BuildAndBurn(CRecorderInfo& device, CompilationBuilder& builder,
                                     const BurnRequest& request, int32_t speed,
                                     std::unique_ptr<ScopedBookType>& book_type) {
  const uint32_t flags = builder.AdjustFlags(request.flags);
  BurnSettings settings;
  ApplyBurnFlagsToSettings(flags, settings, /*copy_count=*/1);
  // One pass is enough, and a speed test counts as one. Flags with nothing but VORX_BURN_VERIFY
  // end here, before anything is built.
  if (!settings.speed_test && !settings.simulate && !settings.write) {
    AddVisibleError(u"The burn was asked for no pass: neither to write nor to simulate.");
    return ApiError::InitializationFailed;
  }
  BuiltCompilation built = builder.Build(settings);
  if (!built.compilation) {
    return builder.WasAborted() ? ApiError::UserAbort : ApiError::InitializationFailed;
  }
  // A reference, because the speed set below must reach the settings that the burn reads. A disc
  // copy has taken its own copy of `settings` by now, and a change to the call's would be lost on
  // it.
  BurnSettings& used = built.settings ? *built.settings : settings;

  const DISC_MEDIA_TYPE media = built.compilation->GetMediumTypeMask();
  // Replaces the 0 that the flags left; it needs the media, which is known only once the
  // compilation exists.
  used.write_speed = ResolveWriteSpeed(device, media, speed, flags & VORX_BURN_SPEED_IN_KB);
  if (!CheckWriteMode(flags, media)) return ApiError::InitializationFailed;

  // Comes after the last check, so a burn refused above leaves the recorder's mode alone.
  book_type = std::make_unique<ScopedBookType>(
      request.driver, DeriveModeByteFromBurnFlags(built.is_dvd_video, flags));
  CDummyProgress nobody;
  // The caller's progress goes first, then the builder's, then one that reports to nobody. The
  // question about an abort below goes to the same object.
  CProgress& progress = request.progress ? *request.progress
                        : built.progress ? *built.progress
                                         : nobody;
  const bool burned = built.through_image ? BurnThroughImage(*built.compilation, used, progress,
                                                             *built.through_image)
                                          : BurnCD(*built.compilation, used, progress, built.stamp);
  if (burned) return std::nullopt;
  return progress.IsAborted() ? ApiError::UserAbort : ApiError::WriteError;
}

// Also sees to it that the error list says something.
int32_t ToResult(ApiError failure) {
  const bool has_condition =
      std::ranges::count(ERRGetAllErrors(), kRecorderConditionCode, &CVorxError::GetError) > 0;
  if (FindLastNonEmptyError() == kNoErrorPosition)
    ERRAdd(CLocalizedError(kApiErrorSource, __LINE__, failure));
  // A recorder condition outranks the rest: even a burn that the user aborted answers it when such
  // an entry is in the list.
  if (has_condition) return VORX_BURN_RECORDER_CONDITION;
  return failure == ApiError::UserAbort ? VORX_BURN_ABORTED : VORX_BURN_FAILED;
}

int32_t BurnFormat(CRecorderInfo& device, const Format& format, const BurnRequest& request,
                   int32_t speed) {
  // Starts as a failure, which is what a format without a builder ends with.
  std::optional<ApiError> failure = ApiError::InitializationFailed;
  std::unique_ptr<ScopedBookType> book_type;
  if (format.make_builder) {
    const std::unique_ptr<CompilationBuilder> builder = format.make_builder(request);
    if (!builder->RecognizesRecord()) return VORX_BURN_UNKNOWN_FORMAT;
    failure = GuardExport(
        failure, [&] { return BuildAndBurn(device, *builder, request, speed, book_type); });
  } else {
    AddVisibleError(FormatStringW(u"This version of the engine does not write %s.", format.name));
  }
  // The order matters from here on. The result reads the error list, the caller's progress gets
  // the new entries, and the book type is restored while its entries can still enter the stored
  // log; storing the log empties the list and so comes last.
  const int32_t result = failure ? ToResult(*failure) : VORX_BURN_OK;
  if (request.progress) request.progress->FlushNewErrors();
  book_type.reset();
  StoreErrorLog();
  return result;
}

// The burn that runs may be one of this thread, whose entries stay its own.
int32_t RefuseSecondBurn(const VORX_PROGRESS* progress) {
  const bool shares_list = !ERRMyList().IsEmpty();
  // Marks the end of the list before the refusal is added, so that the caller's progress gets this
  // entry and not those of the burn that runs.
  ErrorPosition seen = ERRMyList().GetLast();
  AddVisibleError(u"Another burn of this program is running.");
  if (progress) {
    CAPIProgress adapter(*progress);
    for (const CErrorClone& entry : ERRMyList().GetNewEntries(seen)) adapter.AddLogLine(entry);
  }
  // Storing also empties the list. When it held entries before, it may belong to the running burn,
  // so the refusal just stays in it.
  if (!shares_list) StoreErrorLog(/*of_another_burn=*/true);
  return VORX_BURN_FAILED;
}

}  // namespace

int32_t Burn(CRecorderInfo* device, int32_t format_code, const void* record, uint32_t flags,
             int32_t speed, const VORX_PROGRESS* progress) {
  if (!ValidateWriteStructure(format_code, record)) return VORX_BURN_MEDIUM_REFUSED;
  const Format* format = std::ranges::find(kFormats, format_code, &Format::code);
  if (format == std::end(kFormats)) {
    ERRAdd(CTextError(u"Unknown CD format", kApiErrorSource, __LINE__, /*detail_only=*/false));
    return VORX_BURN_UNKNOWN_FORMAT;
  }
  CDRDriver* driver = device ? device->GetDriver() : nullptr;
  // The builders of backups and copies dereference the record as they are constructed, so a null
  // one has to stop here.
  if (!driver || !record) {
    AddTextError(u"Error #2010", kApiErrorSource, __LINE__);
    return VORX_BURN_INVALID_DRIVE;
  }
  // Declared before `active`, hence destroyed after it: the recorder is no longer in progress by
  // the time another burn can get the turn.
  const BurnTurn turn;
  if (!turn.taken()) return RefuseSecondBurn(progress);
  if (!PrepareRecorderForBurn(*device, flags)) return VORX_BURN_INVALID_DRIVE;
  const ActiveRecorderScope active;

  // The request keeps a pointer into this optional, so it has to live until BurnFormat() returns.
  std::optional<CAPIProgress> adapter;
  if (progress) adapter.emplace(*progress, flags & VORX_BURN_DISABLE_ABORT);
  const BurnRequest request{*driver, record, GetWriteRecordMedia(format_code, record), flags,
                            adapter ? &*adapter : nullptr};
  return BurnFormat(*device, *format, request, speed);
}

}  // namespace vorx
