// The ATIP descriptor of READ TOC/PMA/ATIP (MMC-6 6.26.3.6): the pre-groove data of a recordable
// CD, in groups of three bytes, four bytes apart.
#pragma once

#include "formats/mmc/answer.h"

namespace vorx::mmc {

struct Atip {
  using Group = std::array<uint8_t, 3>;

  Group special1{};     // writing power, reference speed, use, disc type and sub-type
  Msf lead_in_start{};  // the second special group
  Msf last_lead_out_start{};
  Group additional1{};  // the speeds of the medium
  Group additional2{};
  Group additional3{};
  std::optional<Group> special4;

  uint8_t writing_power() const { return BitsOf(special1[0], 6, 4); }
  bool is_dd_cd() const { return BitsOf(special1[0], 3, 3); }
  uint8_t reference_speed() const { return BitsOf(special1[0], 2, 0); }
  bool is_unrestricted() const { return BitsOf(special1[1], 6, 6); }
  uint8_t application_code() const { return BitsOf(special1[1], 6, 0); }  // with the use bit
  uint8_t application_id() const { return BitsOf(special1[1], 5, 0); }
  bool is_rewritable() const { return BitsOf(special1[2], 6, 6); }
  uint8_t sub_type() const { return BitsOf(special1[2], 5, 3); }
  // Of the three additional groups, from the first.
  bool is_valid(int additional) const {
    return BitsOf(special1[2], 2 - additional, 2 - additional);
  }

  // Nothing for an answer that ends before the first additional group.
  static std::optional<Atip> Parse(ByteView answer);
  Bytes Write() const;
};

// The speeds that an additional group gives, as codes of the tables that fit the disc.
struct AtipSpeeds {
  uint8_t lowest = 0;
  uint8_t highest = 0;
};
inline AtipSpeeds SpeedsOf(const Atip::Group& group) {
  return {BitsOf(group[0], 6, 4), BitsOf(group[0], 3, 0)};
}

}  // namespace vorx::mmc
