// The CD-TEXT of the disc in a drive.
#pragma once

#include <cstdint>
#include <memory>

#include "contracts/drive/drive_driver.h"
#include "core/cd_text/cd_text_info.h"
#include "core/tracked_memory.h"
#include "vorx/devices.h"

namespace vorx {

// Null when the drive cannot read CD-TEXT, when `disc` (if given) holds no audio, or when the
// disc has none that can be read. With `prefer_other`, of several languages English for a Japanese
// interface and Japanese for another one. Entries added to the error list meanwhile are dropped.
std::unique_ptr<CDTextInfo> ReadDiscCdText(CDRDriver& driver, const CTrackInfo* disc,
                                           bool prefer_other);

// The record of VorxGetCDTextInfo, with an entry for each track of the disc; null without
// CD-TEXT.
TrackedPtr<VORX_CD_TEXT_INFO> DescribeDiscCdText(CDRDriver& driver, bool prefer_other);

}  // namespace vorx
