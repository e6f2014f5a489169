/*
 * Converts device records between the current layout and the one of older callers, in both
 * directions. The fields that both layouts share go through one template, so the two directions
 * cannot drift apart; the adapter name and the speed lists differ in shape and are converted
 * apart. Each result starts zeroed, which leaves fields without a counterpart at 0.
 */
#include "core/versions/old_device_info.h"

#include <algorithm>

#include "core/devices/speeds.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr uint32_t kCdSingleSpeed = SingleSpeed(kCdBaseSpeed);  // the old record knows only CDs
constexpr size_t kAdapterNameLength = 3;  // longer, it would run into the long form's pointer

VORX_OLD_SPEED_INFO ToOld(const VORX_SPEED_INFO& speeds) {
  const uint32_t count = std::min<uint32_t>(speeds.count, VORX_MAX_SPEEDS);
  VORX_OLD_SPEED_INFO old = {.count = std::min<uint32_t>(count, VORX_MAX_OLD_SPEEDS)};
  std::copy_n(speeds.multiples, old.count, old.multiples);
  // Puts the last speed of the full list into the last old place; for a list that fits, this
  // rewrites the same value. Without the test, an empty list would index with 0 - 1.
  if (count > 0) old.multiples[old.count - 1] = speeds.multiples[count - 1];
  return old;
}

// The old record stores only multiples, so the absolute speeds are worked out again from the CD
// single speed. The count is limited first because it bounds the loop over both arrays.
VORX_SPEED_INFO FromOld(const VORX_OLD_SPEED_INFO& old) {
  VORX_SPEED_INFO speeds = {.count = std::min<uint32_t>(old.count, VORX_MAX_OLD_SPEEDS),
                            .base_speed = kCdSingleSpeed};
  for (uint32_t i = 0; i < speeds.count; ++i) {
    speeds.speeds[i] = old.multiples[i] * kCdSingleSpeed;
    speeds.multiples[i] = old.multiples[i];
  }
  return speeds;
}

template <typename To, typename From>
void CopyCommonFields(To& to, const From& from) {
  CopyText(to.name, FieldText(from.name));
  to.host = from.host;
  to.target = from.target;
  to.type = from.type;
  to.drive_letter = from.drive_letter;
  to.capabilities = from.capabilities;
  to.driver_name = from.driver_name;
  CopyText(to.underrun_protection, FieldText(from.underrun_protection));
}

}  // namespace

VORX_OLD_DEVICE_INFO ConvertDeviceInfoToOld(const VORX_DEVICE_INFO& info) {
  VORX_OLD_DEVICE_INFO old = {};
  CopyCommonFields(old, info);
  CopyText(old.adapter, FieldText(info.adapter.short_name));
  old.read_speeds = ToOld(info.read_speeds);
  old.write_speeds = ToOld(info.write_speeds);
  return old;
}

VORX_DEVICE_INFO ConvertDeviceInfoFromOld(const VORX_OLD_DEVICE_INFO& old) {
  VORX_DEVICE_INFO info = {};
  CopyCommonFields(info, old);
  CopyText(info.adapter.short_name, FieldText(old.adapter).substr(0, kAdapterNameLength));
  info.read_speeds = FromOld(old.read_speeds);
  info.write_speeds = FromOld(old.write_speeds);
  return info;
}

}  // namespace vorx
