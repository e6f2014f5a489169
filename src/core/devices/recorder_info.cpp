#include "core/devices/recorder_info.h"

#include <algorithm>

#include "core/api/vorx_api.h"
#include "core/devices/speed_text.h"
#include "core/text/message_file.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "support/media_info.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr std::u16string_view kRecorderSection = u"Recorder";

// The three families as wholes, then each remaining kind.
std::u16string ListMedia(DISC_MEDIA_TYPE media) {
  using enum DISC_MEDIA_TYPE;
  std::u16string list;
  const auto take = [&](DISC_MEDIA_TYPE members, DISC_MEDIA_TYPE named_as) {
    if (!HasAny(media, members)) return;
    list += (list.empty() ? u"" : u",") + GetTypeNameOfMedium(named_as);
    media &= ~members;
  };
  take(DVD_ANY, DVD_ANY);
  take(CD, CD);
  take(BD_ANY, BD);
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    take(DISC_MEDIA_TYPE{bit} & ALL, DISC_MEDIA_TYPE{bit});
  }
  return list;
}

}  // namespace

std::u16string GetInquiryText(const InquiryData& inquiry, InquiryField field) {
  const std::string_view bytes(reinterpret_cast<const char*>(&inquiry[field.offset]), field.size);
  return ConvertToWide(UpToTerminator(bytes));
}

CRecorderInfo::CRecorderInfo(RecorderIdentity identity)
    : CReferenceCounter(/*delete_when_zero=*/false), identity_(std::move(identity)) {}

void CRecorderInfo::CopyFrom(const CRecorderInfo& other) {
  SetIdentity(other.identity_);
  SetRoboAssociation(other.robo_association_ ? other.robo_association_->Clone() : nullptr);
}

void CRecorderInfo::SetIdentity(RecorderIdentity identity) {
  Disconnect();
  identity_ = std::move(identity);
  stored_speed_ = 1;
}

void CRecorderInfo::SaveAddress(CVorxPortab& store, std::u16string_view section) const {
  store.SetString(section, u"Name", identity_.name);
  store.SetString(section, u"Driver", identity_.driver_name);
  store.SetInt(section, u"Host", identity_.host);
  store.SetInt(section, u"Target", identity_.target);
}

void CRecorderInfo::LoadAddress(CVorxPortab& store, std::u16string_view section) {
  SetIdentity({.name = store.GetString(section, u"Name", u""),
               .driver_name = store.GetString(section, u"Driver", u""),
               .host = store.GetInt(section, u"Host", 0),
               .target = store.GetInt(section, u"Target", 0)});
}

void CRecorderInfo::SaveIdentity(CVorxPortab& store) const {
  SaveAddress(store, kRecorderSection);
  store.SetInt(kRecorderSection, u"Speed", stored_speed_);
  store.SetInt(kRecorderSection, u"DriveNo", GetDriveLetterIndex());
}

void CRecorderInfo::LoadIdentity(CVorxPortab& store) {
  LoadAddress(store, kRecorderSection);
  stored_speed_ = store.GetInt(kRecorderSection, u"Speed", 1);
  stored_drive_number_ = store.GetInt(kRecorderSection, u"DriveNo", -1);
}

bool CRecorderInfo::Initialize(DISC_MEDIA_TYPE media, bool plain) {
  device_id_ = QueryDeviceId();
  display_line_ = GetDisplayLine(media, plain);
  return device_id_ >= 0 && !display_line_.empty();
}

CDRDriver* CRecorderInfo::Connect() {
  std::lock_guard lock(mutex_);
  if (driver_ || identity_.driver_name.empty()) return driver_.get();

  if (!module_) module_ = platform::Module::Load(identity_.driver_name);
  auto* connect = module_.Find<ConnectDriveFunction>(kConnectDriveName);
  if (connect == nullptr) return nullptr;

  const EngineSettings& settings = GetVorxAPI().settings();
  driver_.reset(connect({.host = identity_.host,
                         .target = identity_.target,
                         .write_buffer_size = static_cast<uint32_t>(settings.write_buffer_size),
                         .inquiry = identity_.inquiry},
                        kDriverVersion));
  if (driver_) {
    driver_->SetProperty(DriveProperty::CheckSupportedMedia, settings.check_supported_media);
    if (settings.oversize_by_default) driver_->SetProperty(DriveProperty::Overburn, 1);
  }
  return driver_.get();
}

CDRDriver* CRecorderInfo::GetConnection() const {
  std::lock_guard lock(mutex_);
  return driver_.get();
}

void CRecorderInfo::Disconnect() {
  std::lock_guard lock(mutex_);
  driver_.reset();
  module_ = {};
  device_bus_.reset();
}

bool CRecorderInfo::HasCapability(DriveProperty property) {
  CDRDriver* driver = GetDriver();
  return driver != nullptr && driver->GetProperty(property) != 0;
}

bool CRecorderInfo::CanWriteDiscAtOnce() {
  CDRDriver* driver = GetDriver();
  return driver && (driver->GetProperty(DriveProperty::DaoAbilities) & dao_ability::kCueSheet);
}

bool CRecorderInfo::CanWriteAnyOf(DISC_MEDIA_TYPE media) {
  MediumTypes types;
  if (CDRDriver* driver = GetDriver()) driver->GetMediumTypes(types);
  return HasAny(types.writable, media);
}

DriveError CRecorderInfo::Eject() {
  CDRDriver* driver = GetConnection();
  if (driver == nullptr) return DriveError::Failed;
  const DriveError error = driver->Eject(/*immediate=*/false);
  ERRClearErrors();
  return error;
}

DriveError CRecorderInfo::Load(bool immediate) {
  CDRDriver* driver = GetConnection();
  return driver != nullptr ? driver->Load(immediate) : DriveError::Failed;
}

DriveError CRecorderInfo::GetFreeBlocks(int32_t& blocks) {
  blocks = 0;
  CDRDriver* driver = GetConnection();
  if (driver == nullptr) return DriveError::Failed;

  const ScopedErrorRollback quiet;
  DiscCapacity capacity;
  int32_t used = 0;
  DriveError error = driver->GetCapacity(capacity);
  if (error == DriveError::Ok) error = driver->ReadDiscStatus(used);
  blocks = std::max(capacity.usable - used, 0);
  return error;
}

std::unique_ptr<CTrackInfo> CRecorderInfo::GetDiscInfo() {
  CDRDriver* driver = GetConnection();
  return driver != nullptr ? driver->GetDiscInfo(/*reread=*/true) : nullptr;
}

std::optional<std::u16string> CRecorderInfo::GetText(DriveProperty property) {
  CDRDriver* driver = GetConnection();
  const std::optional<std::string> text = driver ? driver->GetText(property) : std::nullopt;
  if (!text) return std::nullopt;
  return ConvertToWide(*text);
}

std::u16string CRecorderInfo::GetFirmwareVersion() {
  return GetText(DriveProperty::FirmwareVersion).value_or(LoadApiString(api_text::kUnknown));
}

std::u16string CRecorderInfo::GetProductName() {
  const std::optional<std::u16string> name = GetText(DriveProperty::ProductName);
  return name ? std::u16string(Trim(*name)) : LoadApiString(api_text::kUnknown);
}

std::u16string CRecorderInfo::GetVendorName() {
  return std::u16string(Trim(GetText(DriveProperty::VendorName).value_or(u"")));
}

std::u16string CRecorderInfo::GetFullName() {
  const std::u16string vendor = GetVendorName();
  return vendor + (vendor.empty() ? u"" : u" ") + GetProductName();
}

std::u16string CRecorderInfo::GetDeviceBus(bool fresh) {
  if (std::lock_guard lock(mutex_); device_bus_ && !fresh) return *device_bus_;
  // Without the lock: a busy driver must not hold up everyone who asks for the connection.
  const std::optional<std::u16string> text = GetText(DriveProperty::DeviceBus);
  if (std::lock_guard lock(mutex_); !fresh) device_bus_ = text;
  return text.value_or(u"");
}

std::u16string CRecorderInfo::GetHostBus() { return GetText(DriveProperty::HostBus).value_or(u""); }

std::u16string CRecorderInfo::GetCurrentSpeedText() {
  return FormatWriteSpeed(GetConnection(), kMaxSpeed, 0);
}

int32_t CRecorderInfo::GetDriveLetterIndex() const {
  return GetVorxAPI().GetDriveLocker().GetDriveLetterIndex({host(), target()});
}

std::u16string CRecorderInfo::GetDriveLetterText() const {
  const int32_t index = GetDriveLetterIndex();
  return index < 0 ? u"" : std::u16string{static_cast<char16_t>(u'A' + index), u':'};
}

std::u16string CRecorderInfo::GetAddressText() const {
  return FormatStringW(u"%d.%d", host(), target());
}

std::u16string CRecorderInfo::GetAddressAndName() const {
  return (host() == VORX_IMAGE_RECORDER_HOST ? u"" : GetAddressText()) + u" " + GetName();
}

std::u16string CRecorderInfo::GetDisplayLine(DISC_MEDIA_TYPE media, bool plain) {
  std::u16string line;
  if (host() < 0) {
    line = plain ? FormatStringW(u"%s\t-\t%s\t-", GetName(), GetDeviceBus()) : GetName();
  } else {
    Connect();
    const std::u16string letter = plain ? u"" : GetDriveLetterText();
    line =
        letter + (letter.empty() ? u"" : u" ") + GetText(DriveProperty::DisplayName).value_or(u"");
  }
  if (media != DISC_MEDIA_TYPE::NONE) line += u"   [" + ListMedia(media) + u"]";
  return line;
}

}  // namespace vorx
