/*
 * Exports the C calls through which an application ties a robot to a recorder, changes a flag of
 * that tie and lists the robot drivers. The association hangs on the recorder behind the device
 * handle: VorxAssociateRobo() puts it there, and VorxSetRoboFlag() needs it there already. The
 * driver list stands apart from both and needs no device.
 */
#include <algorithm>
#include <new>

#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/export_guard.h"
#include "core/tracked_memory.h"
#include "platform/code_page.h"
#include "robots/driver_list.h"
#include "robots/robo_association.h"
#include "vorx/robots.h"

using namespace vorx;

namespace {

constexpr int32_t kFlagStored = 0;
constexpr int32_t kNoAssociation = 1;
constexpr int32_t kNoSuchFlag = 2;

// Values other than COM_1 and COM_2 become Serial, the one type for which a recorder's manager
// adds the COM port to its display name.
TransportType MapTransportType(VORX_COMMNODE_TYPE type) {
  switch (type) {
    case VORX_COMMNODE_COM_1: return TransportType::SerialOne;
    case VORX_COMMNODE_COM_2: return TransportType::SerialTwo;
    default: return TransportType::Serial;
  }
}

// Takes the field as an array reference, so that sizeof gives the field's size and not a
// pointer's. Longer text is cut to leave the last byte for the terminator.
void CopyNarrow(std::u16string_view text, char (&field)[VORX_ROBO_TEXT_SIZE]) {
  const std::string narrow = ConvertToNarrow(text);
  const size_t length = std::min(narrow.size(), sizeof field - 1);
  std::copy_n(narrow.begin(), length, field);
  field[length] = '\0';
}

}  // namespace

VORXAPI_ROBO_ERROR VorxAssociateRobo(VORX_DEVICE_HANDLE device, const VORX_WCHAR* driver,
                                     VORX_COMMNODE_TYPE type, int32_t port,
                                     VORX_ROBO_LABEL_CALLBACK label, void* user_data) {
  return GuardExport(VORXAPI_ROBO_NO_DEVICE, [&] {
    if (!device) return VORXAPI_ROBO_NO_DEVICE;
    CRecorderInfo& recorder = *FromHandle(device);
    APIPrinterInterface printer(label, user_data);
    // Without memory the recorder is left without an association.
    std::unique_ptr<CRoboAssociation> association(new (std::nothrow) CRoboAssociation(
        MapTransportType(type), port, reinterpret_cast<const char16_t*>(driver),
        label ? &printer : nullptr, recorder.host(), recorder.target(), nullptr));
    recorder.SetRoboAssociation(std::move(association));
    return VORXAPI_ROBO_OK;
  });
}

int32_t VorxSetRoboFlag(VORX_DEVICE_HANDLE device, int32_t kind, int32_t value) {
  return GuardExport(kNoAssociation, [&] {
    // Checked before the device, so an unknown kind answers 2 even with a null handle.
    if (kind != VORX_ROBO_FLAG_MARKED && kind != VORX_ROBO_FLAG_ATTEMPT_LIMIT) return kNoSuchFlag;
    if (!device) return kNoAssociation;
    CRecorderInfo& recorder = *FromHandle(device);
    const CRoboAssociation* association = GetRoboAssociation(recorder);
    if (!association) return kNoAssociation;
    // The association is const here, so the change goes into a clone that then replaces it. A null
    // clone leaves the old one in place.
    std::unique_ptr<RoboAssociationBase> copy = association->Clone();
    auto* changed = static_cast<CRoboAssociation*>(copy.get());
    if (!changed) return kNoAssociation;
    if (kind == VORX_ROBO_FLAG_MARKED) {
      changed->SetFlag0(value);
    } else {
      changed->SetFlag1(value);
    }
    recorder.SetRoboAssociation(std::move(copy));
    return kFlagStored;
  });
}

VORX_ROBO_DRIVER_LIST* VorxGetAvailableRoboDrivers() {
  return GuardExport(nullptr, []() -> VORX_ROBO_DRIVER_LIST* {
    GetVorxAPI();
    IRoboDriverList* list = GetRoboDriverList();
    const int32_t count = list ? std::max(0, list->GetCount()) : 0;
    // Has room for one entry more than the count, so even an empty list spans a whole entry.
    const size_t size = offsetof(VORX_ROBO_DRIVER_LIST, drivers) +
                        sizeof(VORX_ROBO_DRIVER_INFO) * (static_cast<size_t>(count) + 1);
    void* block = VorxMemAlloc(size, u"VorxGetAvailableRoboDrivers");
    if (!block) return nullptr;
    auto* drivers = static_cast<VORX_ROBO_DRIVER_LIST*>(block);
    drivers->count = count;
    for (int32_t i = 0; i < count; ++i) {
      // An index without an entry still fills its slot, with empty texts and value 0.
      const IRoboDriverList::Entry entry = list->GetEntry(i).value_or(IRoboDriverList::Entry{});
      VORX_ROBO_DRIVER_INFO& info = drivers->drivers[i];
      CopyNarrow(entry.name, info.name);
      info.value = entry.value;
      CopyNarrow(entry.text, info.text);
    }
    return drivers;
  });
}
