// A mixed-mode CD: a data track first, then audio tracks, in one session.
#pragma once

#include "audiovideo/audio/compilation/audio_compilation.h"
#include "contracts/compilation/data_compilation.h"

namespace vorx {

// Forwards the steps of a burn to its audio part. Used on the thread that burns.
class CMixModeCompilation : public CCompilation {
 public:
  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::MixedModeCompilation || kind == ItemKind::MixedModeCompilationImpl;
  }

  // One session: the data part's first track, then one audio track per audio item. None unless
  // both parts are there and the data part proposes a track.
  std::optional<CWriteProposal> GetWriteProposal() override;
  bool BeginBurnSession(int real_recorders, int image_recorders, int copies) override;
  void EndBurnSession() override;

  virtual CAudioCompilationImpl* GetAudioPart() = 0;  // null for none
  virtual CUDFCompilation* GetDataPart() = 0;         // null for none
};

// The one that VorxBurn builds. Neither part is its own; both outlive it.
class CAPIMixedModeCompilation final : public CMixModeCompilation {
 public:
  std::u16string_view GetName() const override { return u"API Mixed Mode Compilation"; }

  // `audio` must be set whenever `data` is.
  void SetParts(CUDFCompilation* data, CAPIAudioCompilation* audio, bool mixed_mode);

  CISO9660Compilation* GetIsoCompilation() override { return data_; }
  CCompilation* GetTrackCompilation() override { return audio_; }
  bool GetMixedModeFlag() override { return mixed_mode_; }
  CAudioCompilationImpl* GetAudioPart() override { return audio_; }
  CUDFCompilation* GetDataPart() override { return data_; }

  bool IsIncrementalWrite() override;
  // Prepares the data part, whose tracks the audio generator puts first.
  std::u16string GetGeneratorLibraryName(const CTransferSettings* settings,
                                         CProgress* progress) override;
  DiscCheckMode GetDiscCheckMode() override;
  bool CheckRecorderDiscs(RecorderDrivers drivers, CProgress* progress) override;
  bool NeedsRecorderPreparation() override;
  bool PrepareRecorders(RecorderDrivers drivers, CProgress* progress) override;
  bool OnRecorderEvent(DISC_MEDIA_TYPE medium) override;
  bool NotifyEndOfBurn() override;
  DISC_MEDIA_TYPE SetMediumTypeMask(DISC_MEDIA_TYPE mask) override;
  uint32_t GetAttachedValue() override;
  void SetAttachedValue(uint32_t value) override;
  bool IsUDFOnly() override;

 private:
  bool HasAudioItems() { return audio_ && audio_->GetItemCount() > 0; }

  CUDFCompilation* data_ = nullptr;
  CAPIAudioCompilation* audio_ = nullptr;
  bool mixed_mode_ = false;
};

}  // namespace vorx
