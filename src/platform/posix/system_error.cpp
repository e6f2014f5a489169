#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

#include "platform/unicode.h"

namespace vorx::platform {
namespace {

struct ErrorText {
  SystemError error;
  const char16_t* text;
};

constexpr ErrorText kTexts[] = {
    {kSuccess, u"The operation completed successfully."},
    {kErrorInvalidFunction, u"Incorrect function."},
    {kErrorFileNotFound, u"The file was not found."},
    {kErrorPathNotFound, u"The path was not found."},
    {kErrorTooManyOpenFiles, u"Too many files are open."},
    {kErrorAccessDenied, u"Access is denied."},
    {kErrorInvalidHandle, u"The handle is invalid."},
    {kErrorNotEnoughMemory, u"There is not enough memory."},
    {kErrorInvalidData, u"The data is invalid."},
    {kErrorNotSameDevice, u"The file cannot be moved to another volume."},
    {kErrorNoMoreFiles, u"There are no more files."},
    {kErrorWriteProtect, u"The medium is write protected."},
    {kErrorNotReady, u"The device is not ready."},
    {kErrorWriteFault, u"The device cannot be written to."},
    {kErrorReadFault, u"The device cannot be read from."},
    {kErrorGeneralFailure, u"The system reported a general failure."},
    {kErrorSharingViolation, u"The file is in use."},
    {kErrorEndOfFile, u"The end of the file was reached."},
    {kErrorNotSupported, u"The request is not supported."},
    {kErrorFileExists, u"The file exists."},
    {kErrorInvalidParameter, u"A parameter is incorrect."},
    {kErrorBrokenPipe, u"The pipe has been closed."},
    {kErrorDiskFull, u"There is not enough space on the disk."},
    {kErrorInvalidName, u"The name is not valid."},
    {kErrorModuleNotFound, u"The module was not found."},
    {kErrorNegativeSeek, u"The position lies before the beginning of the file."},
    {kErrorSeekOnDevice, u"The device or pipe has no file position."},
    {kErrorFolderNotEmpty, u"The directory is not empty."},
    {kErrorBusy, u"The resource is in use."},
    {kErrorAlreadyExists, u"The name is already taken."},
    {kErrorNameTooLong, u"The file name is too long."},
    {kErrorFileTooLarge, u"The file is larger than allowed."},
    {kErrorIoDevice, u"The device reported an input or output error."},
    {kErrorTimeout, u"The operation timed out."},
    {kErrorInvalidUserBuffer, u"The buffer is not valid for the operation."},
    {kErrorLinkLoop, u"The path leads through too many links."},
};

struct Translation {
  int posix;
  SystemError error;
};

constexpr Translation kTranslations[] = {
    {ENOENT, kErrorFileNotFound},      {ENOTDIR, kErrorPathNotFound},
    {EMFILE, kErrorTooManyOpenFiles},  {ENFILE, kErrorTooManyOpenFiles},
    {EACCES, kErrorAccessDenied},      {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},      {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},   {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},       {ENXIO, kErrorNotReady},
    {ENODEV, kErrorNotReady},          {ENOMEDIUM, kErrorNotReady},
    {ETXTBSY, kErrorSharingViolation}, {EWOULDBLOCK, kErrorSharingViolation},
    {ENOSYS, kErrorNotSupported},      {ENOTSUP, kErrorNotSupported},
    {ENOTTY, kErrorInvalidFunction},   {EEXIST, kErrorFileExists},
    {EINVAL, kErrorInvalidParameter},  {EPIPE, kErrorBrokenPipe},
    {ENOSPC, kErrorDiskFull},          {EDQUOT, kErrorDiskFull},
    {EILSEQ, kErrorInvalidName},       {ESPIPE, kErrorSeekOnDevice},
    {ENOTEMPTY, kErrorFolderNotEmpty}, {EBUSY, kErrorBusy},
    {ENAMETOOLONG, kErrorNameTooLong}, {EFBIG, kErrorFileTooLarge},
    {EOVERFLOW, kErrorFileTooLarge},   {EIO, kErrorIoDevice},
    {ETIMEDOUT, kErrorTimeout},        {EFAULT, kErrorInvalidUserBuffer},
    {ELOOP, kErrorLinkLoop},
};

// The system's own cause of the calling thread's last failure, which its text names best: many
// causes share a code, such as a folder and a missing permission.
thread_local int last_cause = 0;

SystemError Translate(int cause) {
  for (const Translation& row : kTranslations) {
    if (row.posix == cause) return row.error;
  }
  return kErrorGeneralFailure;
}

// Where the first cause of a code is not the usual one: a folder of the path that is missing.
constexpr Translation kUsualCauses[] = {{ENOENT, kErrorPathNotFound}};

// The usual cause of that code, whose wording is the system's.
int UsualCause(SystemError error) {
  for (const Translation& row : kUsualCauses) {
    if (row.error == error) return row.posix;
  }
  for (const Translation& row : kTranslations) {
    if (row.error == error) return row.posix;
  }
  return 0;
}

std::u16string SystemWording(int cause) {
  char buffer[256];
  // The GNU variant, which may answer a text of its own in place of the buffer.
  return FromUtf8(strerror_r(cause, buffer, sizeof buffer));
}

}  // namespace

SystemError LastSystemError() {
  last_cause = errno;
  return Translate(last_cause);
}

std::u16string SystemErrorText(SystemError error) {
  if (last_cause != 0 && Translate(last_cause) == error) return SystemWording(last_cause);
  if (const int cause = UsualCause(error); cause != 0) return SystemWording(cause);
  for (const ErrorText& row : kTexts) {
    if (row.error == error) return row.text;
  }
  return {};
}

}  // namespace vorx::platform
