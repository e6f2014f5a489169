#pragma once

#include <array>
#include <cstdint>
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

  // CPortableTime() for one that was not given.
  CPortableTime time(size_t index) const;

  // Lets a holder whose own name is this extension's plain name keep the only copy of it: from now
  // on the name is read from `name`, a terminated text that the holder leaves as it is until it
  // calls TakeBackName() or ends this extension. False, changing nothing, for a name that is not
  // plain or that differs.
  bool BorrowName(std::u16string_view name);
  // Keeps a copy of a borrowed name again, before the holder changes its own.
  void TakeBackName();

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

 protected:
  // With a plain name, which the attributes leave out.
  CEditableRockRidgeInfo(const PosixAttributes& nameless, std::u16string_view name);

 private:
  struct Rarities;
  // What Clone() makes.
  class Copy;
  // A file has few different times, each kept once; a file with more keeps them as rarities.
  static constexpr size_t kKeptTimes = 3;
  static constexpr uint16_t kTimeCodeBits = 2;
  static constexpr uint16_t kNoTime = kKeptTimes;  // as a time's code: CPortableTime()

  // A copy of one without rarities.
  struct PlainCopy {};
  CEditableRockRidgeInfo(PlainCopy, const CEditableRockRidgeInfo& plain);

  // What held_ points to: a plain name is kept or borrowed, and rarities carry their own name.
  enum class Held : uint8_t { OwnName, LentName, Rarities };

  void KeepName(std::u16string_view name);
  void KeepRarities(PosixAttributes attributes);
  void ReleaseHeld();
  const Rarities* rarities() const {
    return held_kind_ == Held::Rarities ? held_.rarities : nullptr;
  }
  const char16_t* PlainName() const { return held_kind_ == Held::Rarities ? nullptr : held_.name; }
  bool KeepTimes(const std::array<CPortableTime, kPosixTimeCount>& times);
  CPortableTime KeptTime(size_t place) const {
    const int64_t seconds =
        place == 0 ? first_seconds_ : first_seconds_ + later_seconds_[place - 1];
    return CPortableTime(seconds, kept_nanoseconds_[place]);
  }
  // False for seconds too far from the first kept time.
  bool KeepSeconds(size_t place, int64_t seconds);

  // The members are ordered so that no padding lies between them.
  uint32_t mode_;
  uint32_t owner_;
  uint32_t group_;
  // The kept times' seconds and parts of a second apart, which saves the padding of each time.
  std::array<uint32_t, kKeptTimes> kept_nanoseconds_{};
  uint8_t time_flags_;
  bool has_rare_times_ = false;
  Held held_kind_ = Held::OwnName;
  uint16_t time_codes_ =
      0;  // for each time, kTimeCodeBits: its place in the kept times, or kNoTime
  // The seconds of the first kept time, and those of the others counted from it: the times of a
  // file lie less than 68 years apart.
  int64_t first_seconds_ = 0;
  std::array<int32_t, kKeptTimes - 1> later_seconds_{};
  union {
    const char16_t* name;  // with its terminator; owned unless it is lent by the holder
    const Rarities* rarities;
  } held_{nullptr};
};

}  // namespace vorx
