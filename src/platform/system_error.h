// Failures of the operating system. They are Windows error codes on both targets, because callers
// and error reports see them.
#pragma once

#include <cstdint>
#include <string>

namespace vorx::platform {

using SystemError = uint32_t;

inline constexpr SystemError kSuccess = 0;
inline constexpr SystemError kErrorInvalidFunction = 1;
inline constexpr SystemError kErrorFileNotFound = 2;
inline constexpr SystemError kErrorPathNotFound = 3;
inline constexpr SystemError kErrorTooManyOpenFiles = 4;
inline constexpr SystemError kErrorAccessDenied = 5;
inline constexpr SystemError kErrorInvalidHandle = 6;
inline constexpr SystemError kErrorNotEnoughMemory = 8;
inline constexpr SystemError kErrorInvalidData = 13;
inline constexpr SystemError kErrorNotSameDevice = 17;
inline constexpr SystemError kErrorNoMoreFiles = 18;
inline constexpr SystemError kErrorWriteProtect = 19;
inline constexpr SystemError kErrorNotReady = 21;
inline constexpr SystemError kErrorWriteFault = 29;
inline constexpr SystemError kErrorReadFault = 30;
inline constexpr SystemError kErrorGeneralFailure = 31;
inline constexpr SystemError kErrorSharingViolation = 32;
inline constexpr SystemError kErrorEndOfFile = 38;
inline constexpr SystemError kErrorNotSupported = 50;
inline constexpr SystemError kErrorFileExists = 80;
inline constexpr SystemError kErrorInvalidParameter = 87;
inline constexpr SystemError kErrorBrokenPipe = 109;
inline constexpr SystemError kErrorDiskFull = 112;
inline constexpr SystemError kErrorInvalidName = 123;
inline constexpr SystemError kErrorModuleNotFound = 126;
inline constexpr SystemError kErrorNegativeSeek = 131;
inline constexpr SystemError kErrorSeekOnDevice = 132;
inline constexpr SystemError kErrorFolderNotEmpty = 145;
inline constexpr SystemError kErrorBusy = 170;
inline constexpr SystemError kErrorAlreadyExists = 183;
inline constexpr SystemError kErrorNameTooLong = 206;
inline constexpr SystemError kErrorFileTooLarge = 223;
inline constexpr SystemError kErrorIoDevice = 1117;
inline constexpr SystemError kErrorTimeout = 1460;
inline constexpr SystemError kErrorInvalidUserBuffer = 1784;
inline constexpr SystemError kErrorLinkLoop = 1921;

// The failure of the calling thread's last system call. For the back ends.
SystemError LastSystemError();

// The system's sentence for a code, without a line end; empty when it has none.
std::u16string SystemErrorText(SystemError error);

}  // namespace vorx::platform
