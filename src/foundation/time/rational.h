#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vorx {

// A media position or length of count / rate seconds, compared and added without rounding.
class CRational {
 public:
  static constexpr int32_t kCdFramesPerSecond = 75;
  static constexpr size_t kStoredSize = 16;

  constexpr CRational() = default;  // zero
  constexpr CRational(int32_t count, int32_t rate, int32_t flag)
      : count_(count), rate_(rate), flag_(flag) {}

  static constexpr CRational Invalid() { return {-1, -1, -1}; }
  // The flag is 1 for CD frames and 0 for other rates.
  static constexpr CRational FromFrames(int32_t count, int32_t rate = kCdFramesPerSecond) {
    return {count, rate, rate == kCdFramesPerSecond};
  }
  // Scales count and rate by 10 or 100 to make the rate whole; the flag holds that factor.
  static CRational FromDecimalRate(int32_t count, double rate);
  static CRational FromSeconds(double seconds, double rate);

  constexpr int32_t GetCount() const { return count_; }
  constexpr int32_t GetRate() const { return rate_; }
  constexpr int32_t GetFlag() const { return flag_; }

  // The count at another rate, truncated toward zero; -1 for the invalid value.
  int32_t ToRate(int32_t rate) const;
  double RatioTo(const CRational& other) const;

  // Equality looks at the counts alone, so every value with count -1 equals Invalid().
  constexpr bool operator==(const CRational& other) const { return count_ == other.count_; }
  bool operator<(const CRational& other) const;
  bool operator>(const CRational& other) const { return other < *this; }

  CRational operator+(const CRational& other) const;
  CRational operator-(const CRational& other) const;
  CRational operator-() const;

  // The stored form: four little-endian words, which are 0, count, rate and flag.
  std::array<uint8_t, kStoredSize> Store() const;
  static CRational Load(std::span<const uint8_t, kStoredSize> stored);

 private:
  int32_t count_ = 0;
  int32_t rate_ = 1;
  int32_t flag_ = 1;
};

}  // namespace vorx
