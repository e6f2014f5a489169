#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/file_system/extension_collector.h"
#include "foundation/time/portable_time.h"
#include "vorx/entry_extensions.h"

namespace vorx {

// Rock Ridge attributes as plain values.
struct PosixAttributes {
  struct LinkComponent {
    VorxPosixRecord::Type type;
    std::string data;
  };

  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  std::optional<uint32_t> device;
  uint64_t serial_number = 0;
  uint8_t time_flags = 0;
  std::array<CPortableTime, kPosixTimeCount> times;
  std::basic_string<PosixNameKind> name_kinds;  // without the End
  std::u16string name_texts;                    // each with its terminator
  std::vector<LinkComponent> link;

  // Readable by all and writable by none.
  static PosixAttributes ReadOnly(bool is_directory);
  static PosixAttributes Of(const IVorxFSExtPosix& source);

  void SetName(std::u16string_view name);
  void SetTime(PosixTime which, CPortableTime time);
};

// There is one for each file, so it is kept small.
class CEditableRockRidgeInfo : public ExtensionImpl<IVorxFSExtPosix> {
 public:
  explicit CEditableRockRidgeInfo(PosixAttributes attributes);
  explicit CEditableRockRidgeInfo(const IVorxFSExtPosix& source);
  CEditableRockRidgeInfo(const CEditableRockRidgeInfo&) = delete;
  ~CEditableRockRidgeInfo();

  const std::array<CPortableTime, kPosixTimeCount>& times() const { return times_; }

  uint32_t GetMode() const override { return mode_; }
  uint32_t GetPosixValue1() const override { return owner_; }
  uint32_t GetPosixValue2() const override { return group_; }
  uint64_t GetPosixValue64() const override;
  const VorxPosixRecord* GetExtraRecords() const override;
  const char16_t* GetNameComponents(const PosixNameKind** kinds) const override;
  uint8_t GetTimeFlags() const override { return time_flags_; }
  VORX_BOOL GetTime(PosixTime which, VORX_CALENDAR_TIME* time) const override;
  VORX_BOOL GetDeviceNumber(uint32_t* number) const override;
  IVorxFSExtPosix* Clone() const override;

 private:
  struct Rarities;

  uint32_t mode_;
  uint32_t owner_;
  uint32_t group_;
  uint8_t time_flags_;
  std::array<CPortableTime, kPosixTimeCount> times_;
  std::u16string name_texts_;
  std::unique_ptr<const Rarities> rarities_;  // null for a plain file with a plain name
};

}  // namespace vorx
