// What the log says of the disc in a drive. A question that fails leaves its part out.
#pragma once

#include <string>

#include "contracts/drive/drive_driver.h"

namespace vorx {

// Its kind and maker. The text continues a line that names the recorder.
std::u16string DescribeMedium(CDRDriver& driver);

// The kind and the speeds of a CD-RW.
std::u16string DescribeRewritableCd(CDRDriver& driver);

}  // namespace vorx
