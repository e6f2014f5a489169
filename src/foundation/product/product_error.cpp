#include "foundation/product/product_error.h"

#include "platform/format.h"
#include "platform/system_error.h"

namespace vorx {

CVorxSXSError::CVorxSXSError(uint32_t code, ProductErrorArea area)
    : std::runtime_error(FormatStringA("CVorxSXSError 0x%.8X -> 0x%.8X [ %S ]", code, area,
                                       platform::SystemErrorText(code))),
      code_(code),
      area_(area) {}

}  // namespace vorx
