/*
 * Computes an MD5 digest in one go and writes it as text. A padded copy of the whole input is cut
 * into 64-byte blocks, and each block updates the four state words left by the one before, so the
 * blocks must be taken in order. The final state is then printed byte by byte.
 */
#include "foundation/bytes/md5.h"

#include <array>
#include <bit>
#include <vector>

namespace vorx {
namespace {

using State = std::array<uint32_t, 4>;

constexpr size_t kBlockSize = 64;
constexpr State kInitialState = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
constexpr int kRotations[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
// RFC 1321 3.4: the integer part of 2^32 * |sin(step + 1)|.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void AddBlock(State& state, ByteView block) {
  auto [a, b, c, d] = state;
  for (uint32_t step = 0; step < std::size(kSines); ++step) {
    const uint32_t round = step / 16;
    const uint32_t mixed[] = {(b & c) | (~b & d), (b & d) | (c & ~d), b ^ c ^ d, c ^ (b | ~d)};
    // Each round takes the block's sixteen words in another order: step 16 is in round 1 and takes
    // word 81 % 16 = 1, at byte 4.
    const uint32_t word[] = {step, 5 * step + 1, 3 * step + 5, 7 * step};
    const uint32_t sum = a + mixed[round] + kSines[step] + block.Le32(word[round] % 16 * 4);
    // The sum already holds the old a, so a can be overwritten now; b changes last because c takes
    // its old value.
    a = d;
    d = c;
    c = b;
    b += std::rotl(sum, kRotations[round][step % 4]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

// A one bit, zeros, and the length in bits fill the last block.
std::vector<uint8_t> Pad(ByteView bytes) {
  std::vector<uint8_t> padded(bytes.begin(), bytes.end());
  padded.push_back(0x80);
  // Room for the length is counted before rounding up: 55 bytes fit one block of 64, while 56 need
  // 128.
  padded.resize((padded.size() + sizeof(uint64_t) + kBlockSize - 1) / kBlockSize * kBlockSize);
  WriteLittleEndian64(&padded[padded.size() - sizeof(uint64_t)], uint64_t{bytes.size()} * 8);
  return padded;
}

}  // namespace

std::string Md5Text(ByteView bytes) {
  const std::vector<uint8_t> padded = Pad(bytes);
  State state = kInitialState;
  for (size_t at = 0; at < padded.size(); at += kBlockSize)
    AddBlock(state, ByteView(padded).Sub(at, kBlockSize));

  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint32_t word : state) {
    // Words go out low byte first but each byte high digit first, so 0x67452301 prints as
    // 01234567.
    for (size_t i = 0; i < sizeof word; ++i, word >>= 8)
      text += {kDigits[word >> 4 & 0xF], kDigits[word & 0xF]};
  }
  return text;
}

}  // namespace vorx
