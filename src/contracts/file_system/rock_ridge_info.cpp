#include "contracts/file_system/rock_ridge_info.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "contracts/file_system/time_records.h"
#include "foundation/containers/small_blocks.h"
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

// Without padding, in 64 bytes on a 64-bit system.
static_assert(sizeof(void*) != 8 || sizeof(CEditableRockRidgeInfo) == 64);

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

// A copy lives as long as the item that holds it, one for each file, so it shares large blocks
// with the items. What is made from other attributes mostly lives a short while, and those
// blocks would keep the large ones.
class CEditableRockRidgeInfo::Copy final : public CEditableRockRidgeInfo {
 public:
  explicit Copy(PosixAttributes attributes) : CEditableRockRidgeInfo(std::move(attributes)) {}
  explicit Copy(const CEditableRockRidgeInfo& plain) : CEditableRockRidgeInfo(PlainCopy{}, plain) {}

  static void* operator new(size_t bytes) { return small_blocks::Allocate(bytes, alignof(Copy)); }
  static void operator delete(void* copy, size_t bytes) noexcept {
    small_blocks::Free(copy, bytes, alignof(Copy));
  }
};

CEditableRockRidgeInfo::CEditableRockRidgeInfo(PosixAttributes attributes)
    : mode_(attributes.mode),
      owner_(attributes.owner),
      group_(attributes.group),
      time_flags_(attributes.time_flags) {
  has_rare_times_ = !KeepTimes(attributes.times);
  if (has_rare_times_ || HasRarities(attributes) || attributes.name_kinds != kPlainName) {
    KeepRarities(std::move(attributes));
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
  KeepRarities(std::move(attributes));
}

CEditableRockRidgeInfo::CEditableRockRidgeInfo(PlainCopy, const CEditableRockRidgeInfo& plain)
    : mode_(plain.mode_),
      owner_(plain.owner_),
      group_(plain.group_),
      kept_nanoseconds_(plain.kept_nanoseconds_),
      time_flags_(plain.time_flags_),
      time_codes_(plain.time_codes_),
      first_seconds_(plain.first_seconds_),
      later_seconds_(plain.later_seconds_) {
  KeepName(plain.PlainName() ? plain.PlainName() : u"");
}

CEditableRockRidgeInfo::CEditableRockRidgeInfo(const IVorxFSExtPosix& source)
    : CEditableRockRidgeInfo(PosixAttributes::Of(source)) {}

CEditableRockRidgeInfo::~CEditableRockRidgeInfo() { ReleaseHeld(); }

// Replaces a name that is lent or not yet kept; the name may be the lent one.
void CEditableRockRidgeInfo::KeepName(std::u16string_view name) {
  auto text = std::make_unique_for_overwrite<char16_t[]>(name.size() + 1);
  std::ranges::copy(name, text.get());
  text[name.size()] = u'\0';
  held_.name = text.release();
  held_kind_ = Held::OwnName;
}

void CEditableRockRidgeInfo::KeepRarities(PosixAttributes attributes) {
  held_.rarities = std::make_unique<const Rarities>(std::move(attributes)).release();
  held_kind_ = Held::Rarities;
}

void CEditableRockRidgeInfo::ReleaseHeld() {
  switch (held_kind_) {
    case Held::OwnName: delete[] held_.name; break;
    case Held::Rarities: delete held_.rarities; break;
    case Held::LentName: break;
  }
  held_.name = nullptr;
  held_kind_ = Held::OwnName;
}

bool CEditableRockRidgeInfo::KeepTimes(const std::array<CPortableTime, kPosixTimeCount>& times) {
  size_t kept = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    uint16_t code = kNoTime;
    if (times[i] != CPortableTime()) {
      code = 0;
      while (code < kept && KeptTime(code) != times[i]) ++code;
      if (code == kept) {
        if (kept == kKeptTimes || !KeepSeconds(kept, times[i].GetTime64())) return false;
        kept_nanoseconds_[kept++] = times[i].GetNanoseconds();
      }
    }
    time_codes_ |= code << (i * kTimeCodeBits);
  }
  return true;
}

bool CEditableRockRidgeInfo::KeepSeconds(size_t place, int64_t seconds) {
  if (place == 0) {
    first_seconds_ = seconds;
    return true;
  }
  int64_t later = 0;
  if (__builtin_sub_overflow(seconds, first_seconds_, &later) || !std::in_range<int32_t>(later)) {
    return false;
  }
  later_seconds_[place - 1] = static_cast<int32_t>(later);
  return true;
}

bool CEditableRockRidgeInfo::BorrowName(std::u16string_view name) {
  if (held_kind_ != Held::OwnName || !held_.name || name != held_.name) return false;
  ReleaseHeld();
  held_.name = name.data();
  held_kind_ = Held::LentName;
  return true;
}

void CEditableRockRidgeInfo::TakeBackName() {
  if (held_kind_ == Held::LentName) KeepName(held_.name);
}

CPortableTime CEditableRockRidgeInfo::time(size_t index) const {
  if (has_rare_times_) return rarities()->attributes.times[index];
  const uint16_t code = time_codes_ >> (index * kTimeCodeBits) & ((1 << kTimeCodeBits) - 1);
  return code == kNoTime ? CPortableTime() : KeptTime(code);
}

uint64_t CEditableRockRidgeInfo::GetPosixValue64() const {
  return rarities() ? rarities()->attributes.serial_number : 0;
}

const VorxPosixRecord* CEditableRockRidgeInfo::GetExtraRecords() const {
  return rarities() && !rarities()->records.empty() ? rarities()->records.data() : nullptr;
}

const char16_t* CEditableRockRidgeInfo::GetNameComponents(const PosixNameKind** kinds) const {
  const bool has_name = !rarities() || !rarities()->attributes.name_kinds.empty();
  if (!has_name) {
    *kinds = nullptr;
    return nullptr;
  }
  *kinds = rarities() ? rarities()->attributes.name_kinds.c_str() : kPlainName;
  return rarities() ? rarities()->attributes.name_texts.c_str() : PlainName();
}

VORX_BOOL CEditableRockRidgeInfo::GetTime(PosixTime which, VORX_CALENDAR_TIME* time) const {
  const auto index = static_cast<size_t>(which);
  if (index >= kPosixTimeCount) return false;
  *time = ToCalendarTime(this->time(index));
  return true;
}

VORX_BOOL CEditableRockRidgeInfo::GetDeviceNumber(uint32_t* number) const {
  const std::optional<uint32_t> device = rarities() ? rarities()->attributes.device : std::nullopt;
  *number = device.value_or(0);
  return device.has_value();
}

IVorxFSExtPosix* CEditableRockRidgeInfo::Clone() const {
  if (rarities()) return new Copy(rarities()->attributes);
  return new Copy(*this);
}

}  // namespace vorx
