#include "core/pnp/plug_and_play.h"

#include "core/api/vorx_global.h"
#include "platform/optical_drives.h"
#include "support/scsi/spti.h"

namespace vorx {
namespace {

using Kind = CSCSINotificationMessage::Kind;

DeviceAddress AddressOfCdRom(int number) {
  return {platform::HostOfCdRom(number), platform::TargetOfCdRom(number)};
}

}  // namespace

class CVorxPnP::CPnPHandling final : IPnPCdRomNotification2k,
                                     IPnPVolumeChanged,
                                     IPnPDevNodeChanged {
 public:
  CPnPHandling(CVorxPnP& owner, CVorxGlobal& global, const WindowsVersion& system)
      : owner_(owner), global_(global) {
    if (owner_.cd_rom_manager_) owner_.cd_rom_manager_->SetSink(this);
    if (system.Is98OrLater()) owner_.receiver_->SetDevNodeSink(this);
    owner_.receiver_->SetVolumeSink(this);
  }

  ~CPnPHandling() override {
    if (owner_.cd_rom_manager_) owner_.cd_rom_manager_->SetSink(nullptr);
    owner_.receiver_->SetDevNodeSink(nullptr);
    owner_.receiver_->SetVolumeSink(nullptr);
  }

 private:
  // The list comes first, so that a callback that lists the drives sees the change.
  void OnDriveArrived(int number) override {
    global_.GetDriveList().AddPendingAddress(AddressOfCdRom(number));
    Post(Kind::DriveArrived, AddressOfCdRom(number));
  }

  void OnDriveRemoved(int number) override {
    global_.GetDriveList().RemoveDriveByAddress(AddressOfCdRom(number));
    // A handle of the old device would be of no use for the next one of that name.
    SPTIClosePendingHandles(platform::CdRomName(number));
    Post(Kind::DriveRemoved, AddressOfCdRom(number));
  }

  bool OnQueryRemoveDrive(int number) override {
    SPTIClosePendingHandles(platform::CdRomName(number));
    return true;
  }

  void OnVolumeArrival(uint32_t unit_mask, uint16_t flags) override {
    PostVolumeChange(unit_mask, flags, Kind::MediumArrived);
  }

  void OnVolumeRemoval(uint32_t unit_mask, uint16_t flags) override {
    if (flags == 0) global_.GetDriveLocker().ForgetDrives();  // letters may have changed
    PostVolumeChange(unit_mask, flags, Kind::MediumRemoved);
  }

  // A node does not tell which drive it is, so there is nothing to report and no ground to refuse.
  bool OnDeviceNode(platform::DeviceEvent, uint32_t) override { return true; }

  void PostVolumeChange(uint32_t unit_mask, uint16_t flags, Kind of_medium) {
    if (flags & platform::volume_flag::kMedium) {
      for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!(unit_mask >> (letter - 'A') & 1)) continue;
        if (const auto number = platform::CdRomNumberOfLetter(letter)) {
          Post(of_medium, AddressOfCdRom(*number));
        }
      }
    } else if (!(flags & platform::volume_flag::kNetwork)) {
      Post(Kind::VolumesChanged, {});
    }
  }

  void Post(Kind kind, DeviceAddress address) {
    if (owner_.change_manager_) owner_.change_manager_->Post({kind, address});
  }

  CVorxPnP& owner_;
  CVorxGlobal& global_;
};

CVorxPnP::CVorxPnP(CVorxGlobal& global, const WindowsVersion& system)
    : change_manager_(CDeviceChangeManager::Create()),
      receiver_(PnPNotificationReceiver::Create()) {
  if (!receiver_) return;
  const auto lock = receiver_->Lock();  // so that no drive arrives before somebody listens
  if (system.Is2000OrLater()) cd_rom_manager_ = std::make_unique<PnPCdRomManager2k>(*receiver_);
  handling_ = std::make_unique<CPnPHandling>(*this, global, system);
}

CVorxPnP::~CVorxPnP() = default;

}  // namespace vorx
