/*
 * Default answers built on virtual calls, so overriding GetWriteProposal() or GetIsoCompilation()
 * also changes the session count or the generator module.
 */
#include "contracts/compilation/compilation.h"

#include "contracts/module_names.h"
#include "support/media_info.h"

namespace vorx {

DISC_MEDIA_TYPE CCompilation::SetMediumType(DISC_MEDIA_TYPE medium) {
  return media_ = GetCompilationMediumType(GetActualMediumType(medium));
}

DISC_MEDIA_TYPE CCompilation::SetMediumTypeMask(DISC_MEDIA_TYPE mask) {
  // Replaces the earlier mask instead of narrowing it.
  return media_ = GetCompilationMediumType(mask) & mask;
}

int32_t CCompilation::GetNumberOfSessions() {
  const std::optional<CWriteProposal> proposal = GetWriteProposal();
  // Only a missing proposal counts as one session; a proposal with an empty session list answers
  // 0.
  return proposal ? static_cast<int32_t>(proposal->sessions.size()) : 1;
}

std::u16string CCompilation::GetGeneratorLibraryName(const CTransferSettings*, CProgress*) {
  return GetIsoCompilation() ? kIsoGeneratorModule : kOtherGeneratorModule;
}

}  // namespace vorx
