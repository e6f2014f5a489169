#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contracts/drive/disc_stamp.h"
#include "vorx/disc_stamp.h"

namespace vorx {

// A fingerprint of what is recorded on a disc. It tells whether the disc in a drive is one that was
// seen before, possibly with more recorded on it since. The lengths of tracks are not compared.
class CCDStamp final : public IDiscStamp {
 public:
  // Reads the start of every data track. Nothing when the drive cannot describe its disc; either
  // way the error list stays as it is.
  static std::optional<CCDStamp> CreateFromDrive(CDRDriver& drive);
  explicit CCDStamp(const VorxCDStamp& record);

  // Without its pointer to the tracks.
  const VorxCDStamp& header() const { return header_; }
  const std::vector<CCDStampTrack>& tracks() const { return tracks_; }

  bool IsEmpty() const { return tracks_.empty() && header_.session_count == 0; }
  bool IsEqual(const CCDStamp& other) const;
  // Whether `later` is this disc, as it was or with further tracks or sessions.
  bool IsContainedIn(const CCDStamp& later) const;
  bool MatchesDiscIn(CDRDriver& driver) const override;

  // 32 hexadecimal digits. Applications store them, so what goes into them must not change.
  std::string GetHash() const;

 private:
  CCDStamp() = default;

  bool TracksLead(const CCDStamp& other) const;

  VorxCDStamp header_{};
  std::vector<CCDStampTrack> tracks_;
};

}  // namespace vorx
