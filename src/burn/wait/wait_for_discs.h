// The waits of a burn. They run on the caller's thread, and prompt through its dialog callback.
#pragma once

#include <vector>

#include "contracts/drive/disc_stamp.h"
#include "core/recorders/burn_context.h"

namespace vorx {

class CAbstractGlobalRoboGuiManager;
class CAbstractRoboGuiManager;

// The robots of a wait: one entry, or null, for each recorder, and the global manager or null.
struct WaitRobots {
  std::vector<CAbstractRoboGuiManager*> recorders;
  CAbstractGlobalRoboGuiManager* global = nullptr;
};

// True when every recorder holds a disc that takes the compilation; false when the wait was given
// up. `stamp` may be null. Recorders with a robot have their discs brought by it.
bool WaitForDiscMulti(IBurnContext& context, const IDiscStamp* stamp,
                      const WaitRobots& robots = {});

// Before a verification, takes the disc out and in again in the recorders that need it.
bool EjectAndReloadDiscs(IBurnContext& context);

}  // namespace vorx
