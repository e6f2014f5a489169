#pragma once

#include <cstdint>

namespace vorx {

// As VorxSetOption. False when the option or its value is refused; nothing has changed then.
bool SetOption(int32_t option, void* value);

// As VorxGetLimitation.
int32_t GetLimitation(int32_t code, const void* argument);

}  // namespace vorx
