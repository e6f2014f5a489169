#include "core/export_guard.h"

#include <exception>
#include <new>

#include "core/errors/burn_exception.h"
#include "platform/code_page.h"
#include "support/errors/text_error.h"

namespace vorx {

void ReportEscapedException() noexcept try {
  try {
    throw;
  } catch (BurnCDEx_t) {
    // Its reason is on the list already.
  } catch (const std::bad_alloc&) {
    AddVisibleError(u"Out of memory");
  } catch (const std::exception& exception) {
    AddVisibleError(u"Unexpected exception: " + ConvertToWide(exception.what()));
  } catch (...) {
    AddVisibleError(u"Unexpected exception");
  }
} catch (...) {
  // No memory for the entry either; the function's result still tells of the failure.
}

}  // namespace vorx
