// The waits of a burn. They run on the caller's thread, and prompt through its dialog callback.
#pragma once

#include "contracts/drive/disc_stamp.h"
#include "core/recorders/burn_context.h"

namespace vorx {

// True when every recorder holds a disc that takes the compilation; false when the wait was given
// up. `stamp` may be null.
bool WaitForDiscMulti(IBurnContext& context, const IDiscStamp* stamp);

// Before a verification, takes the disc out and in again in the recorders that need it.
bool EjectAndReloadDiscs(IBurnContext& context);

}  // namespace vorx
