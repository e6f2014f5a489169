/*
 * Joins a data compilation and an audio compilation into one CD session and passes the steps of a
 * burn on to them. The base class builds the write proposal from both parts but opens and closes
 * the burn session on the audio part alone. The derived class holds plain pointers, set by
 * SetParts(), and asks whichever parts are there. Questions about the medium or the file system go
 * to the data part, while preparation and notifications reach both.
 */
#include "audiovideo/audio/compilation/mixed_mode_compilation.h"

#include "contracts/module_names.h"

namespace vorx {

std::optional<CWriteProposal> CMixModeCompilation::GetWriteProposal() {
  CAudioCompilationImpl* audio = GetAudioPart();
  CUDFCompilation* data = GetDataPart();
  if (!audio || !data) return std::nullopt;
  const std::optional<CWriteProposal> data_proposal = data->GetWriteProposal();
  // The front() calls below need a session with at least one track mode.
  if (!data_proposal || data_proposal->sessions.empty() ||
      data_proposal->sessions.front().track_modes.empty()) {
    return std::nullopt;
  }
  // The incremental flag is this compilation's own answer, which may differ from that of the data
  // part.
  CWriteProposal proposal{.media = DISC_MEDIA_TYPE::CD,
                          .mode_value = data_proposal->mode_value,
                          .incremental = IsIncrementalWrite()};
  CWriteProposalSession session;
  session.track_modes.push_back(data_proposal->sessions.front().track_modes.front());
  // The data track stays first: three audio items give four modes, the data mode and then three of
  // audio.
  session.track_modes.insert(session.track_modes.end(),
                             static_cast<size_t>(std::max(0, audio->GetItemCount())),
                             TRM_AUDIO_NOPRE);
  proposal.sessions.push_back(std::move(session));
  return proposal;
}

bool CMixModeCompilation::BeginBurnSession(int real_recorders, int image_recorders, int copies) {
  CAudioCompilationImpl* audio = GetAudioPart();
  return audio ? audio->BeginBurnSession(real_recorders, image_recorders, copies) : false;
}

void CMixModeCompilation::EndBurnSession() {
  if (CAudioCompilationImpl* audio = GetAudioPart()) audio->EndBurnSession();
}

void CAPIMixedModeCompilation::SetParts(CUDFCompilation* data, CAPIAudioCompilation* audio,
                                        bool mixed_mode) {
  data_ = data;
  audio_ = audio;
  mixed_mode_ = mixed_mode;
}

bool CAPIMixedModeCompilation::IsIncrementalWrite() {
  if (!data_ || data_->GetContentType() == ContentType::DvdPlusVr) return false;
  // A single audio item settles it; the data part's own answer counts only without audio.
  if (HasAudioItems()) return true;
  return data_->IsIncrementalWrite();
}

std::u16string CAPIMixedModeCompilation::GetGeneratorLibraryName(const CTransferSettings* settings,
                                                                 CProgress* progress) {
  // The data part's library name is used only as a sign of success: an empty one fails the whole
  // call, any other gives way to the module below.
  if (data_ && data_->GetGeneratorLibraryName(settings, progress).empty()) return {};
  return kOtherGeneratorModule;
}

DiscCheckMode CAPIMixedModeCompilation::GetDiscCheckMode() {
  return data_ ? data_->GetDiscCheckMode() : DiscCheckMode::None;
}

bool CAPIMixedModeCompilation::CheckRecorderDiscs(RecorderDrivers drivers, CProgress* progress) {
  return data_ && data_->CheckRecorderDiscs(drivers, progress);
}

bool CAPIMixedModeCompilation::NeedsRecorderPreparation() {
  return (data_ && data_->NeedsRecorderPreparation()) ||
         (audio_ && audio_->NeedsRecorderPreparation());
}

bool CAPIMixedModeCompilation::PrepareRecorders(RecorderDrivers drivers, CProgress* progress) {
  bool prepared = true;
  if (data_ && data_->NeedsRecorderPreparation()) {
    prepared = data_->PrepareRecorders(drivers, progress);
    // A failed data part ends the preparation before the audio part is touched.
    if (!prepared) return false;
  }
  if (audio_ && audio_->NeedsRecorderPreparation()) {
    prepared = audio_->PrepareRecorders(drivers, progress);
  }
  return prepared;
}

bool CAPIMixedModeCompilation::OnRecorderEvent(DISC_MEDIA_TYPE medium) {
  // Both calls are made before the results are joined, since a direct || would keep the event from
  // the audio part once the data part returned true.
  const bool data = data_ && data_->OnRecorderEvent(medium);
  const bool audio = audio_ && audio_->OnRecorderEvent(medium);
  return data || audio;
}

bool CAPIMixedModeCompilation::NotifyEndOfBurn() {
  // A missing part counts as a success, and a failure of the data part still lets the audio part
  // be notified.
  const bool data = data_ ? data_->NotifyEndOfBurn() : true;
  if (!audio_) return data;
  const bool audio = audio_->NotifyEndOfBurn();
  return data && audio;
}

DISC_MEDIA_TYPE CAPIMixedModeCompilation::SetMediumTypeMask(DISC_MEDIA_TYPE mask) {
  // Both parts get the mask as it was passed in, and their results are dropped: the caller gets
  // the base class's.
  const DISC_MEDIA_TYPE own = CCompilation::SetMediumTypeMask(mask);
  if (data_) data_->SetMediumTypeMask(mask);
  if (audio_) audio_->SetMediumTypeMask(mask);
  return own;
}

uint32_t CAPIMixedModeCompilation::GetAttachedValue() {
  return data_ ? data_->GetAttachedValue() : 0;
}

void CAPIMixedModeCompilation::SetAttachedValue(uint32_t value) {
  if (data_) data_->SetAttachedValue(value);
}

bool CAPIMixedModeCompilation::IsUDFOnly() {
  if (HasAudioItems()) return false;
  return data_ && data_->IsUDFOnly();
}

}  // namespace vorx
