/*
 * Computes with count / rate values in 64 bits and narrows the results to 32 through Word(). Sum()
 * serves both addition and subtraction and keeps one of the two rates where it is a multiple of
 * the other. Store() and Load() use the same offsets, so a stored value comes back with the same
 * three words.
 */
#include "foundation/time/rational.h"

#include <cmath>

#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

constexpr int kMaxDecimalPlaces = 2;

// Where the words lie in the stored form.
constexpr size_t kCountOffset = 4;
constexpr size_t kRateOffset = 8;
constexpr size_t kFlagOffset = 12;

// The words are 32 bits wide and wrap.
constexpr int32_t Word(int64_t value) { return static_cast<int32_t>(value); }

constexpr bool IsMultiple(int64_t value, int64_t of) { return of != 0 && value % of == 0; }

// a + sign * b, at a rate that both can be brought to without rounding.
CRational Sum(const CRational& a, const CRational& b, int sign) {
  const int64_t a_rate = a.GetRate();
  const int64_t b_rate = b.GetRate();
  const auto at = [&](int64_t rate, int64_t a_factor, int64_t b_factor, int64_t flag) {
    const int64_t count = a.GetCount() * a_factor + sign * (b.GetCount() * b_factor);
    return CRational(Word(count), Word(rate), Word(flag));
  };
  if (a_rate == b_rate) return at(a_rate, 1, 1, a.GetFlag());
  // The rate that is a multiple of the other serves for both: 1 at 75 plus 1 at 150 gives 1 * 2 +
  // 1 = 3 at 150.
  if (IsMultiple(b_rate, a_rate)) return at(b_rate, b_rate / a_rate, 1, 1);
  if (IsMultiple(a_rate, b_rate)) return at(a_rate, 1, a_rate / b_rate, 1);
  // No common factor is looked for: 1 at 2 plus 1 at 3 gives 3 + 2 = 5 at 6.
  return at(a_rate * b_rate, b_rate, a_rate, int64_t{a.GetFlag()} * b.GetFlag());
}

}  // namespace

CRational CRational::FromDecimalRate(int32_t count, double rate) {
  int32_t factor = 1;
  for (int places = 0; places < kMaxDecimalPlaces && rate != std::trunc(rate); ++places) {
    rate *= 10;
    factor *= 10;
  }
  // A rate of 29.97 ends as 2997 with factor 100, so a count of 10 becomes 1000. Adding 0.5
  // absorbs the error of the multiplications and rounds further decimals: 23.976 ends as 2398.
  return {Word(int64_t{count} * factor), static_cast<int32_t>(rate + 0.5), factor};
}

CRational CRational::FromSeconds(double seconds, double rate) {
  return FromDecimalRate(Word(static_cast<int64_t>(seconds * rate)), rate);
}

int32_t CRational::ToRate(int32_t rate) const {
  // Tested first, so a zero count stays 0 even with a rate of 0.
  if (rate == rate_ || count_ == 0) return count_;
  if (*this == Invalid() || rate_ == 0) return -1;
  return Word(int64_t{count_} * rate / rate_);
}

double CRational::RatioTo(const CRational& other) const {
  return (double(count_) * other.rate_) / (double(rate_) * other.count_);
}

bool CRational::operator<(const CRational& other) const {
  if (rate_ == other.rate_) return count_ < other.count_;
  // Cross-multiplying avoids rounding, but gives the right order only for rates of the same sign.
  return int64_t{count_} * other.rate_ < int64_t{other.count_} * rate_;
}

CRational CRational::operator+(const CRational& other) const { return Sum(*this, other, 1); }

CRational CRational::operator-(const CRational& other) const {
  // Taking away zero keeps rate and flag, where Sum() could move the value to another rate.
  return other.count_ == 0 ? *this : Sum(*this, other, -1);
}

// Negated in 64 bits, since the lowest 32-bit count has no positive counterpart; Word() wraps it
// back to itself.
CRational CRational::operator-() const { return {Word(-int64_t{count_}), rate_, flag_}; }

std::array<uint8_t, CRational::kStoredSize> CRational::Store() const {
  // The braces zero the first word, which is not written below and which Load() skips.
  std::array<uint8_t, kStoredSize> stored{};
  WriteLittleEndian32(&stored[kCountOffset], count_);
  WriteLittleEndian32(&stored[kRateOffset], rate_);
  WriteLittleEndian32(&stored[kFlagOffset], flag_);
  return stored;
}

CRational CRational::Load(std::span<const uint8_t, kStoredSize> stored) {
  const auto word = [&](size_t offset) { return Word(ReadLittleEndian32(&stored[offset])); };
  return {word(kCountOffset), word(kRateOffset), word(kFlagOffset)};
}

}  // namespace vorx
