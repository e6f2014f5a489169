/*
 * Turns the calling thread's last system error straight into its text.
 */
#include "platform/system_info.h"

#include "platform/system_error.h"

namespace vorx {

std::u16string GetLastErrorText() { return platform::SystemErrorText(platform::LastSystemError()); }

}  // namespace vorx
