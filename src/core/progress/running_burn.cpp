#include "core/progress/running_burn.h"

#include <atomic>

namespace vorx {
namespace {

std::atomic<CProgress*> running_burn = nullptr;
CGPProgress relay;

}  // namespace

CProgress* GetRunningBurnProgress() { return running_burn; }

ScopedRunningBurn::ScopedRunningBurn(CProgress& progress) { running_burn = &progress; }

ScopedRunningBurn::~ScopedRunningBurn() { running_burn = nullptr; }

CGPProgress& CGPProgress::Instance() { return relay; }

void CGPProgress::Update() {
  if (CProgress* progress = running_burn) progress->Update();
}

}  // namespace vorx
