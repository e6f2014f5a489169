// The compilation of a physical copy from a disc in a source drive. It waits for a usable disc
// there, locks the drive, and hands the copy engine module a copy description of how to copy it.
#pragma once

#include <memory>
#include <optional>

#include "contracts/compilation/compilation.h"
#include "contracts/progress.h"
#include "core/api/engine_settings.h"
#include "core/locking/lock_helpers.h"
#include "core/recorders/burn_settings.h"
#include "imagecopy/copy/copy_description.h"
#include "imagecopy/copy/logical_copy_compilation.h"

namespace vorx {

class CRecorderInfo;

class CCDCopyCompilation : public CCompilation {
 public:
  // Without a limit: what the source drive is told for a read speed outside 1 to this.
  static constexpr int32_t kUnlimitedReadSpeed = 16777215;

  // `wrong_disc_text` chooses the text that follows a refused disc.
  explicit CCDCopyCompilation(int32_t wrong_disc_text);
  ~CCDCopyCompilation() override;

  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::CdCopyCompilation || kind == ItemKind::ImageCompilation;
  }
  std::u16string_view GetName() const override { return u"CDCOPYCOMPILATION"; }

  // The logical copy, while the disc is copied by its files.
  CISO9660Compilation* GetIsoCompilation() override { return logical_.get(); }
  CDRDriver* GetSourceDisc() override { return source_driver_; }
  CCopyDescription* GetCopyCompilation() override { return &description_; }
  std::unique_ptr<CTrackInfo> CreateTrackInfo(bool with_lead_in) override;
  int32_t GetNumberOfSessions() override;
  DISC_TOC_TYPE GetSessionDiscType(int32_t session) override;
  bool GetFixationControl() override { return true; }
  CloseMode GetCloseMode() override { return CloseMode::DiscAtOnceOnly; }
  bool IsIncrementalWrite() override;
  bool IsFirstTrackData() override { return true; }
  bool IsUDFOnly() override { return logical_ && logical_->IsUDFOnly(); }
  std::optional<CWriteProposal> GetWriteProposal() override;
  DiscCheckMode GetDiscCheckMode() override;
  bool CheckRecorderDiscs(RecorderDrivers recorders, CProgress* progress) override;
  uint32_t GetAttachedValue() override { return logical_ ? logical_->GetAttachedValue() : 0; }
  void SetAttachedValue(uint32_t value) override;
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress* progress) override;
  void EndBurnSession() override { ReleaseSourceDrive(); }

  const CopySettings& copy_settings() const { return copy_settings_; }
  void SetCopySettings(const CopySettings& settings) { copy_settings_ = settings; }
  void SetEngineRecord(const CopyEngineRecord& record) { engine_record_ = record; }
  // The source drive then opens its tray as it is let go after the burn.
  void SetEjectSourceOnRelease(bool eject) { eject_source_ = eject; }
  const CopyOptions& copy_options() const { return read_options_; }
  CCopyCompilation& description() { return description_; }

  // 1 when a usable disc lies in the source drive, else 0.
  bool WaitForSourceDisc(CProgress* progress);
  bool IsSourceDiscUsable() const;
  // The blocks that the disc in the source drive takes as an image lays out its tracks, with the
  // lead-out and lead-in between sessions. Nothing when no usable disc is there; the drive is only
  // asked, never opened.
  std::optional<int64_t> GetTotalBlocks();
  // The media that the wait accepts in the source drive: pressed discs of the same families too.
  static DISC_MEDIA_TYPE ExpandMediumMaskForWait(DISC_MEDIA_TYPE mask);
  // The read speed that the source drive is set to.
  static int32_t SourceReadSpeed(int32_t read_speed);
  void ReleaseSourceDrive();

  // Answered by the interface form.
  virtual BurnSettings& GetBurnSettings() = 0;
  virtual CRecorderInfo* GetSourceDevice() = 0;
  virtual bool IsAbortRequested() = 0;

 protected:
  void SetReadOptions(const CopyOptions& options) { read_options_ = options; }

 private:
  // From the source device, when there is none yet.
  void FindSourceDriver();
  bool AcceptDiscInDrive();
  bool AsksForLogicalCopy() const;
  // The UDF generator when the disc can be copied by its files, else empty.
  std::u16string PrepareLogicalCopy(const CTransferSettings* settings, CProgress* progress);
  void RestrictToOwnFamily();

  CDRDriver* source_driver_ = nullptr;
  CRecorderInfo* source_device_ = nullptr;
  CopySettings copy_settings_;
  bool source_is_recorder_ = false;
  const int32_t wrong_disc_text_;
  CCopyCompilation description_;
  CopyOptions read_options_ = InitCopyOptions();
  CopyEngineRecord engine_record_{1, 0, 0, 0};
  bool eject_source_ = false;
  std::unique_ptr<CTrackInfo> source_disc_;
  std::unique_ptr<DrvLockHelper> source_lock_;
  std::unique_ptr<CLogicalCopyCompilation> logical_;
};

// The form that VorxBurn builds for a copy record.
class CAPICDCopyCompilation final : public CCDCopyCompilation {
 public:
  explicit CAPICDCopyCompilation(CRecorderInfo* source_device, CProgress* progress = nullptr);

  BurnSettings& GetBurnSettings() override { return settings_; }
  CRecorderInfo* GetSourceDevice() override { return source_device_; }
  // The fault of answering 0 here would loop for ever on a refused disc that stays in the drive.
  bool IsAbortRequested() override { return progress_ && progress_->IsAborted(); }
  void SetCopyOptions(const CopyOptions& options) { SetReadOptions(options); }

 private:
  CRecorderInfo* const source_device_;
  CProgress* const progress_;
  BurnSettings settings_;
};

// The values that the latest copy used, as the settings keep them.
CopySettings LoadCopySettings();

}  // namespace vorx
