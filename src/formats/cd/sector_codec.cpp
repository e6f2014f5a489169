/*
 * Builds 2352-byte raw data sectors around their user data, or completes ones whose contents
 * already lie in place. The contents go in first, then the EDC over them, then the P parity and
 * last the Q parity, which also covers P. Mode 1 protects its real header, while form 1 computes
 * its parity as if the header were zero, so the two makers write the header at different moments.
 * The lookup tables behind the EDC and the parity are worked out at compile time.
 */
#include "formats/cd/sector_codec.h"

#include <algorithm>
#include <cstring>

#include "formats/cd/address.h"

namespace vorx::cd {
namespace {

// Offsets in a raw sector.
constexpr size_t kHeader = 12;
constexpr size_t kMode1Data = 16;
constexpr size_t kMode1Edc = 2064;
constexpr size_t kMode1Intermediate = 2068;
constexpr size_t kSubheader = 16;
constexpr size_t kForm1Data = 24;
constexpr size_t kForm1Edc = 2072;
constexpr size_t kForm2Edc = 2348;
// P fills 2 * 86 = 172 bytes from here and Q 2 * 52 = 104 bytes after it, which ends at 2352.
constexpr size_t kPParity = 2076;
constexpr size_t kQParity = 2248;

// (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), least significant bit first.
constexpr uint32_t kEdcPolynomial = 0xD8018001;

// An entry is what eight shifts make of its byte. 0x80 reaches bit 0 after seven of them and the
// eighth leaves the polynomial, so entry 0x80 is 0xD8018001.
constexpr auto kEdcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t edc = byte;
    for (int bit = 0; bit < 8; ++bit) edc = edc >> 1 ^ (edc & 1 ? kEdcPolynomial : 0);
    table[byte] = edc;
  }
  return table;
}();

// Arithmetic in GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 and the primitive element x.
struct FieldTables {
  std::array<uint8_t, 256> times_alpha;
  std::array<uint8_t, 256> over_alpha_plus_one;
};

// Doubling 0x80 gives 0x100, which the polynomial brings back to 0x1D. An element plus its double
// is the element times x + 1, here 0x9D, so filing 0x80 under 0x9D makes the second table a
// division by x + 1.
constexpr FieldTables kField = [] {
  constexpr unsigned kPolynomial = 0x11D;
  FieldTables tables{};
  for (unsigned element = 0; element < 256; ++element) {
    const uint8_t doubled = element << 1 ^ (element & 0x80 ? kPolynomial : 0);
    tables.times_alpha[element] = doubled;
    tables.over_alpha_plus_one[doubled ^ element] = element;
  }
  return tables;
}();

// One of the two Reed-Solomon codes over the bytes from the header on. Even and odd bytes form
// separate vectors; the steps are in bytes and wrap at the end of what the code covers.
struct ParityCode {
  size_t vector_count;
  size_t vector_length;
  size_t step_between_vectors;
  size_t step_within_vector;
  size_t parity_offset;
};

// The columns cover 86 * 24 = 2064 bytes, up to the start of P. The diagonals cover 52 * 43 = 2236
// and so take in P.
constexpr ParityCode kColumns = {86, 24, 2, 86, kPParity};
constexpr ParityCode kDiagonals = {52, 43, 86, 88, kQParity};

void WriteParity(const ParityCode& code, RawSector sector) {
  const size_t covered = code.vector_count * code.vector_length;
  for (size_t vector = 0; vector < code.vector_count; ++vector) {
    size_t at = vector / 2 * code.step_between_vectors + vector % 2;
    uint8_t sum = 0;
    uint8_t weighted_sum = 0;
    for (size_t i = 0; i < code.vector_length; ++i) {
      const uint8_t symbol = sector[kHeader + at];
      sum ^= symbol;
      // Horner's rule: what is summed so far is multiplied by x in each round, so a symbol weighs
      // more the earlier it comes.
      weighted_sum = kField.times_alpha[weighted_sum ^ symbol];
      at += code.step_within_vector;
      // A step is shorter than the covered range, so one subtraction is enough: diagonal 50 starts
      // at 2150, and 2150 + 88 = 2238 goes on at 2.
      if (at >= covered) at -= covered;
    }
    // The two symbols that bring both sums to zero.
    const uint8_t first = kField.over_alpha_plus_one[kField.times_alpha[weighted_sum] ^ sum];
    sector[code.parity_offset + vector] = first;
    sector[code.parity_offset + code.vector_count + vector] = first ^ sum;
  }
}

void WriteEcc(RawSector sector) {
  WriteParity(kColumns, sector);
  WriteParity(kDiagonals, sector);
}

// The code follows the bytes that it covers.
void WriteEdc(RawSector sector, size_t from, size_t to) {
  uint32_t edc = GenEDC(sector.subspan(from, to - from));
  // Least significant byte first, so that GenEDC over the bytes and their code together gives 0.
  for (uint8_t& byte : sector.subspan(to, sizeof edc)) {
    byte = static_cast<uint8_t>(edc);
    edc >>= 8;
  }
}

void WriteSyncAndHeader(RawSector sector, int32_t block, uint8_t mode) {
  std::ranges::copy(kSync, sector.begin());
  std::ranges::copy(SectorHeader{block, mode}.Write(), &sector[kHeader]);
}

// Makes a whole sector aside and copies it from the sub-header on. The block number has no effect,
// as the header enters neither the form 1 codes nor the copy. At 2332 bytes the copy leaves out
// the last four bytes of the Q parity.
void ConvertToForm1(SectorUserData data, Subheader subheader, std::span<uint8_t> out) {
  std::array<uint8_t, kRawSectorSize> raw;
  GenECCAndEDC_Mode2Form1(data, subheader, 0, raw);
  std::copy_n(&raw[kSubheader], out.size(), out.begin());
}

}  // namespace

// The mode byte is passed on as it is, whatever its value.
std::optional<SectorHeader> SectorHeader::Parse(ByteView header) {
  constexpr size_t kTimeSize = 3, kMode = 3;
  if (!header.Contains(0, kSize)) return std::nullopt;
  const std::array<uint8_t, kTimeSize> time = {header.U8(0), header.U8(1), header.U8(2)};
  if (!IsTime(time)) return std::nullopt;
  return SectorHeader{BcdTimeToBlock(time), header.U8(kMode)};
}

std::array<uint8_t, SectorHeader::kSize> SectorHeader::Write() const {
  const auto [minute, second, frame] = BlockToBcdTime(block);
  return {minute, second, frame, mode};
}

uint32_t GenEDC(std::span<const uint8_t> bytes) {
  uint32_t edc = 0;
  for (const uint8_t byte : bytes) edc = edc >> 8 ^ kEdcTable[(edc ^ byte) & 0xFF];
  return edc;
}

void GenECCAndEDC_Mode1(SectorUserData data, int32_t block, RawSector sector) {
  std::memmove(&sector[kMode1Data], data.data(), data.size());
  // The mode 1 EDC starts at the sync, so both have to be in place before it.
  WriteSyncAndHeader(sector, block, 1);
  WriteEdc(sector, 0, kMode1Edc);
  // P covers these eight bytes too, so leftovers here would change the parity.
  std::fill(&sector[kMode1Intermediate], &sector[kPParity], 0);
  WriteEcc(sector);
}

void GenECCAndEDC_Mode2Form1(SectorUserData data, Subheader subheader, int32_t block,
                             RawSector sector) {
  std::memmove(&sector[kForm1Data], data.data(), data.size());
  std::memmove(&sector[kSubheader], subheader.data(), subheader.size());
  WriteEdc(sector, kSubheader, kForm1Edc);
  // Form 1 computes its parity with a header of zeros, so that a sector can be moved.
  std::fill(&sector[kHeader], &sector[kSubheader], 0);
  WriteEcc(sector);
  WriteSyncAndHeader(sector, block, 2);
}

void CompleteXaSector(RawSector sector, int32_t block) {
  // The first copy of the submode decides. Form 2 has no parity, and its EDC takes the last four
  // bytes.
  if (sector[kSubheader + kSubmodeAt] & kForm2Submode) {
    WriteEdc(sector, kSubheader, kForm2Edc);
    WriteSyncAndHeader(sector, block, 2);
    return;
  }
  // Both views point into the sector itself, so the moves change nothing and the codes are renewed
  // around the contents.
  GenECCAndEDC_Mode2Form1(SectorUserData(&sector[kForm1Data], 2048),
                          Subheader(&sector[kSubheader], 8), block, sector);
}

void Convert2kToMode2Form1With2336(SectorUserData data, Subheader subheader,
                                   std::span<uint8_t, kMode2SectorSize> sector) {
  ConvertToForm1(data, subheader, sector);
}

void Convert2kToMode2Form1With2332(SectorUserData data, Subheader subheader,
                                   std::span<uint8_t, kShortMode2SectorSize> sector) {
  ConvertToForm1(data, subheader, sector);
}

}  // namespace vorx::cd
