// The one guard that keeps exceptions from leaving an exported function:
//
//   int32_t VorxExample(VORX_DEVICE_HANDLE device) {
//     return GuardExport(VORX_DEVICE_ERROR, [&]() -> int32_t { ... });
//   }
#pragma once

#include <type_traits>

namespace vorx {

// Puts the exception that is being handled on the calling thread's error list.
void ReportEscapedException() noexcept;

// Answers what `body` answers, or `on_failure` when it throws.
template <typename Body>
std::invoke_result_t<Body> GuardExport(std::invoke_result_t<Body> on_failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    ReportEscapedException();
    return on_failure;
  }
}

template <typename Body>
void GuardExport(Body body) noexcept {
  try {
    body();
  } catch (...) {
    ReportEscapedException();
  }
}

}  // namespace vorx
