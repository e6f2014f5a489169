// What the error functions of the interface answer. All of it is of the calling thread's list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "contracts/drive/drive_error.h"
#include "support/errors/error_list.h"

namespace vorx {

// The origin that the log shows for entries of the interface functions.
inline constexpr std::u16string_view kApiErrorSource = u"VorxAPI";

// The latest entry that has something to say to a reader who wants no details.
ErrorPosition FindLastNonEmptyError(const CVorxErrorList& list = ERRMyList());

// That entry's description, details included.
std::optional<std::u16string> DescribeLastError();

// As VorxGetLastErrors.
std::u16string DescribeLastErrors(int32_t count, uint32_t flags);

// The report on the system, the recorder of the burn in progress and the whole error list.
std::u16string MakeErrorLog();

// As VorxGetErrorLog: the kept report; without one, a new one is made and kept.
std::u16string GetOrMakeErrorLog();

// The VORX_DEVICE_ value for a driver's answer.
int32_t ToDeviceState(DriveError error);

// The text with each CR LF, and each CR CR LF, turned into LF.
std::u16string WithLineFeeds(std::u16string_view text);

}  // namespace vorx
