#pragma once

namespace vorx {

class CDRDriver;

// Recognises the disc that a new session continues.
class IDiscStamp {
 public:
  virtual ~IDiscStamp() = default;

  // False for another disc, and for one that cannot be read.
  virtual bool MatchesDiscIn(CDRDriver& driver) const = 0;
};

}  // namespace vorx
