/*
 * Turns a write speed into text that gives it as a multiple of 1x and in KB/s. Marker values are
 * first replaced by what the driver reports, then the base speed decides whether a multiple can be
 * shown. For a CD, the base speed 153600 makes 1x 150 KB/s and a tenth of it 15, so 7200 is 480
 * tenths, or 48x.
 */
#include "core/devices/speed_text.h"

#include <cstdlib>

#include "core/text/message_file.h"
#include "foundation/locale/locale_format.h"

namespace vorx {
namespace {

constexpr int64_t kNoMultiples = 1024;  // the base speed of an entry that is no real speed
constexpr int64_t kFirstMarker = 0xFFFFF0;

std::u16string FormatKilobytes(int64_t speed) {
  std::u16string number = FormatStringW(u"%d", speed);
  CLocaleFormat().FormatNumber(number, /*with_decimals=*/false);
  return number + u" " + LoadApiString(api_text::kKilobytesPerSecond);
}

}  // namespace

std::u16string FormatWriteSpeed(CDRDriver* driver, int64_t speed, int32_t base_speed) {
  if (driver == nullptr && speed == kBestSpeed) return u"Best write speed";
  if (driver != nullptr && (speed == -1 || speed == kMaxSpeed)) {
    int32_t current = 0;
    if (driver->QueryProperty(DriveProperty::WriteSpeed, &current) != DriveError::Ok) {
      return LoadApiString(api_text::kUnknown);
    }
    speed = current;
  }
  if (driver != nullptr && base_speed < 1)
    base_speed = driver->GetProperty(DriveProperty::BaseSpeed);

  // Widened first, since the lowest int32_t has no positive counterpart in 32 bits.
  const int64_t base = std::abs(int64_t{base_speed});
  if (base == 0) return LoadApiString(api_text::kUnknown);
  if (base == kNoMultiples) return speed >= kFirstMarker ? u"" : FormatKilobytes(speed);

  const int32_t tenth = SingleSpeed(base) / 10;
  // A 1x below 10 KB/s leaves no tenth to divide by; the 0 then selects the plain KB/s text.
  const int64_t tenths = tenth > 0 ? speed / tenth : 0;
  if (tenths < 10) return FormatKilobytes(speed);
  return FormatStringW(u"%gx (%s)", static_cast<double>(tenths) / 10, FormatKilobytes(speed));
}

}  // namespace vorx
