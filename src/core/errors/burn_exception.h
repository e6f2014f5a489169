#pragma once

namespace vorx {

// Thrown to stop a burn, after the reason has been put on the error list.
enum class BurnCDEx_t { Failed = 0, GeneratorRefused = 1 };

}  // namespace vorx
