// How the product configuration and its registry keys fail.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace vorx {

enum class ProductErrorArea : uint32_t {
  TableContent = 0x10000,
  NothingLoaded = 0x20000,
  NoSubKey = 0x30000,
  Request = 0x40000,
  Registry = 0x50000,
};

// Windows error codes, beside those of platform/system_error.h.
constexpr uint32_t kErrorInvalidBlock = 9;  // an attribute is missing
constexpr uint32_t kErrorInvalidAccess = 12;
constexpr uint32_t kErrorTypeMismatch = 1629;
constexpr uint32_t kErrorNoSuchRow = 1630;

class CVorxSXSError : public std::runtime_error {
 public:
  CVorxSXSError(uint32_t code, ProductErrorArea area);

  uint32_t code() const { return code_; }
  ProductErrorArea area() const { return area_; }

 private:
  uint32_t code_;
  ProductErrorArea area_;
};

using HResult = int32_t;
constexpr HResult kResultOk = 0;
constexpr HResult kResultUnexpected = static_cast<HResult>(0x8000FFFF);

constexpr HResult ToHResult(uint32_t code) {
  constexpr uint32_t kWindowsFailure = 0x80070000;
  return static_cast<HResult>(code) <= 0 ? code : kWindowsFailure | (code & 0xFFFF);
}

// The boundary for callers that do not use exceptions: runs any operation of this folder.
HResult CallAsHResult(const auto& operation) {
  try {
    operation();
    return kResultOk;
  } catch (const CVorxSXSError& error) {
    return ToHResult(error.code());
  } catch (const std::exception&) {
    return kResultUnexpected;
  }
}

}  // namespace vorx
