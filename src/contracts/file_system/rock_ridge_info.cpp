#include "contracts/file_system/rock_ridge_info.h"

#include <algorithm>
#include <cstring>

#include "contracts/file_system/time_records.h"
#include "platform/flags.h"

namespace vorx {
namespace {

constexpr uint32_t kReadOnlyDirectoryMode = 0040555;
constexpr uint32_t kReadOnlyFileMode = 0100444;
constexpr PosixNameKind kPlainName[] = {PosixNameKind::Text, PosixNameKind::End};

void CopyName(const IVorxFSExtPosix& source, PosixAttributes& copy) {
  const PosixNameKind* kind = nullptr;
  const char16_t* text = source.GetNameComponents(&kind);
  for (; kind && *kind != PosixNameKind::End; ++kind) {
    copy.name_kinds += *kind;
    if (*kind != PosixNameKind::Text) continue;
    const std::u16string_view component = text ? text : u"";
    copy.name_texts.reserve(copy.name_texts.size() + component.size() + 1);
    copy.name_texts.append(component).push_back(u'\0');
    if (text) text += component.size() + 1;
  }
}

void CopyLink(const IVorxFSExtPosix& source, PosixAttributes& copy) {
  const VorxPosixRecord* record = source.GetExtraRecords();
  for (; record && record->type != VorxPosixRecord::Type::End; ++record) {
    const auto* data = static_cast<const char*>(record->data);
    copy.link.push_back({record->type, data ? std::string(data, record->size) : std::string()});
  }
}

void CopyTimes(const IVorxFSExtPosix& source, PosixAttributes& copy) {
  const uint8_t flags = source.GetTimeFlags();
  // A file's times are often the same, and the calendar is slow.
  VORX_CALENDAR_TIME previous{};
  std::optional<CPortableTime> converted;
  for (int32_t i = 0; i < kPosixTimeCount; ++i) {
    VORX_CALENDAR_TIME time{};
    if (!(flags >> i & 1) || !source.GetTime(PosixTime{i}, &time)) continue;
    if (!converted || std::memcmp(&time, &previous, sizeof time) != 0) {
      converted = FromCalendarTime(time);
    }
    previous = time;
    copy.SetTime(PosixTime{i}, *converted);
  }
}

bool HasRarities(const PosixAttributes& attributes) {
  return attributes.device || attributes.serial_number != 0 || !attributes.link.empty();
}

}  // namespace

PosixAttributes PosixAttributes::ReadOnly(bool is_directory) {
  return {.mode = is_directory ? kReadOnlyDirectoryMode : kReadOnlyFileMode};
}

PosixAttributes PosixAttributes::Of(const IVorxFSExtPosix& source) {
  PosixAttributes copy{.mode = source.GetMode(),
                       .owner = source.GetPosixValue1(),
                       .group = source.GetPosixValue2(),
                       .serial_number = source.GetPosixValue64()};
  if (uint32_t device = 0; source.GetDeviceNumber(&device)) copy.device = device;
  CopyName(source, copy);
  CopyLink(source, copy);
  CopyTimes(source, copy);
  return copy;
}

void PosixAttributes::SetName(std::u16string_view name) {
  name_kinds = PosixNameKind::Text;
  name_texts = name;
}

void PosixAttributes::SetTime(PosixTime which, CPortableTime time) {
  times[ToNumber(which)] = time;
  time_flags |= 1 << ToNumber(which);
}

struct CEditableRockRidgeInfo::Rarities {
  explicit Rarities(PosixAttributes all) : attributes(std::move(all)) {
    for (const auto& [type, data] : attributes.link) {
      records.push_back(
          {type, static_cast<uint32_t>(data.size()), data.empty() ? nullptr : data.data()});
    }
    if (!records.empty()) records.push_back({VorxPosixRecord::Type::End, 0, nullptr});
  }

  const PosixAttributes attributes;
  std::vector<VorxPosixRecord> records;  // point into attributes.link
};

CEditableRockRidgeInfo::CEditableRockRidgeInfo(PosixAttributes attributes)
    : mode_(attributes.mode),
      owner_(attributes.owner),
      group_(attributes.group),
      time_flags_(attributes.time_flags) {
  has_rare_times_ = !KeepTimes(attributes.times);
  if (has_rare_times_ || HasRarities(attributes) || attributes.name_kinds != kPlainName) {
    rarities_ = std::make_unique<Rarities>(std::move(attributes));
    return;
  }
  KeepName(attributes.name_texts);
}

CEditableRockRidgeInfo::CEditableRockRidgeInfo(const PosixAttributes& nameless,
                                               std::u16string_view name)
    : mode_(nameless.mode),
      owner_(nameless.owner),
      group_(nameless.group),
      time_flags_(nameless.time_flags) {
  has_rare_times_ = !KeepTimes(nameless.times);
  if (!has_rare_times_ && !HasRarities(nameless)) {
    KeepName(name);
    return;
  }
  PosixAttributes attributes = nameless;
  attributes.SetName(name);
  rarities_ = std::make_unique<Rarities>(std::move(attributes));
}

CEditableRockRidgeInfo::CEditableRockRidgeInfo(PlainCopy, const CEditableRockRidgeInfo& plain)
    : mode_(plain.mode_),
      owner_(plain.owner_),
      group_(plain.group_),
      time_flags_(plain.time_flags_),
      time_codes_(plain.time_codes_),
      kept_times_(plain.kept_times_) {
  KeepName(plain.PlainName() ? plain.PlainName() : u"");
}

CEditableRockRidgeInfo::CEditableRockRidgeInfo(const IVorxFSExtPosix& source)
    : CEditableRockRidgeInfo(PosixAttributes::Of(source)) {}

CEditableRockRidgeInfo::~CEditableRockRidgeInfo() = default;

void CEditableRockRidgeInfo::KeepName(std::u16string_view name) {
  plain_name_ = std::make_unique_for_overwrite<char16_t[]>(name.size() + 1);
  std::ranges::copy(name, plain_name_.get());
  plain_name_[name.size()] = u'\0';
}

bool CEditableRockRidgeInfo::KeepTimes(const std::array<CPortableTime, kPosixTimeCount>& times) {
  size_t kept = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    uint16_t code = kNoTime;
    if (times[i] != CPortableTime()) {
      const auto end = kept_times_.begin() + kept;
      code = static_cast<uint16_t>(std::find(kept_times_.begin(), end, times[i]) -
                                   kept_times_.begin());
      if (code == kept) {
        if (kept == kKeptTimes) return false;
        kept_times_[kept++] = times[i];
      }
    }
    time_codes_ |= code << (i * kTimeCodeBits);
  }
  return true;
}

bool CEditableRockRidgeInfo::BorrowName(std::u16string_view name) {
  if (rarities_ || !plain_name_ || name != plain_name_.get()) return false;
  lent_name_ = name.data();
  plain_name_.reset();
  return true;
}

void CEditableRockRidgeInfo::TakeBackName() {
  if (!lent_name_) return;
  KeepName(lent_name_);
  lent_name_ = nullptr;
}

CPortableTime CEditableRockRidgeInfo::time(size_t index) const {
  if (has_rare_times_) return rarities_->attributes.times[index];
  const uint16_t code = time_codes_ >> (index * kTimeCodeBits) & ((1 << kTimeCodeBits) - 1);
  return code == kNoTime ? CPortableTime() : kept_times_[code];
}

uint64_t CEditableRockRidgeInfo::GetPosixValue64() const {
  return rarities_ ? rarities_->attributes.serial_number : 0;
}

const VorxPosixRecord* CEditableRockRidgeInfo::GetExtraRecords() const {
  return rarities_ && !rarities_->records.empty() ? rarities_->records.data() : nullptr;
}

const char16_t* CEditableRockRidgeInfo::GetNameComponents(const PosixNameKind** kinds) const {
  const bool has_name = !rarities_ || !rarities_->attributes.name_kinds.empty();
  if (!has_name) {
    *kinds = nullptr;
    return nullptr;
  }
  *kinds = rarities_ ? rarities_->attributes.name_kinds.c_str() : kPlainName;
  return rarities_ ? rarities_->attributes.name_texts.c_str() : PlainName();
}

VORX_BOOL CEditableRockRidgeInfo::GetTime(PosixTime which, VORX_CALENDAR_TIME* time) const {
  const auto index = static_cast<size_t>(which);
  if (index >= kPosixTimeCount) return false;
  *time = ToCalendarTime(this->time(index));
  return true;
}

VORX_BOOL CEditableRockRidgeInfo::GetDeviceNumber(uint32_t* number) const {
  const std::optional<uint32_t> device = rarities_ ? rarities_->attributes.device : std::nullopt;
  *number = device.value_or(0);
  return device.has_value();
}

IVorxFSExtPosix* CEditableRockRidgeInfo::Clone() const {
  if (rarities_) return new CEditableRockRidgeInfo(rarities_->attributes);
  return new CEditableRockRidgeInfo(PlainCopy{}, *this);
}

}  // namespace vorx
