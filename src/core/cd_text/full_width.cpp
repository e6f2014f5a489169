#include "core/cd_text/full_width.h"

#include <array>
#include <cstdint>

namespace vorx {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastAscii = 0x7F;
constexpr uint8_t kFirstHalfWidth = 0xA0;
constexpr uint8_t kLastHalfWidth = 0xDF;
constexpr uint8_t kVoicedMark = 0xDE;
constexpr uint8_t kSemiVoicedMark = 0xDF;
constexpr uint16_t kFullWidthSpace = 0x8140;

// Indexed by the byte less 0x20: the full-width form of each, and of space and DEL a full-width
// space. The quotes, the backslash and the grave accent take the forms that Japanese titles use.
constexpr std::array<uint16_t, 96> kFullWidthAscii = {
    0x8140, 0x8149, 0x818D, 0x8194, 0x8190, 0x8193, 0x8195, 0x818C, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x8140,
};

// Indexed by the byte less 0xA0. The marks alone, and 0xA0, become a full-width space.
using KatakanaTable = std::array<uint16_t, 64>;
constexpr KatakanaTable kKatakana = {
    0x8140, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346,
    0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349,
    0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371,
    0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388,
    0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x8140, 0x8140,
};
// The kana that take the marks, as half-width bytes: the ka to to rows and the ha row, whose
// full-width voiced form follows the plain one, and whose semi-voiced form follows that; and u.
constexpr uint8_t kFirstVoiceable = 0xB6;
constexpr uint8_t kLastVoiceable = 0xC4;
constexpr uint8_t kFirstHaRow = 0xCA;
constexpr uint8_t kLastHaRow = 0xCE;
constexpr uint8_t kU = 0xB3;
constexpr uint16_t kVoicedU = 0x8394;

constexpr KatakanaTable WithVoicedMark() {
  KatakanaTable table = kKatakana;
  for (uint8_t byte = kFirstVoiceable; byte <= kLastVoiceable; ++byte)
    ++table[byte - kFirstHalfWidth];
  for (uint8_t byte = kFirstHaRow; byte <= kLastHaRow; ++byte) ++table[byte - kFirstHalfWidth];
  table[kU - kFirstHalfWidth] = kVoicedU;
  return table;
}

// Only the ha row has semi-voiced forms; the others keep their voiced ones, but u stays plain.
constexpr KatakanaTable WithSemiVoicedMark() {
  KatakanaTable table = WithVoicedMark();
  for (uint8_t byte = kFirstHaRow; byte <= kLastHaRow; ++byte) ++table[byte - kFirstHalfWidth];
  table[kU - kFirstHalfWidth] = kKatakana[kU - kFirstHalfWidth];
  return table;
}

// Where a character has no voiced form, it stays as it is.
constexpr KatakanaTable kVoicedKatakana = WithVoicedMark();
constexpr KatakanaTable kSemiVoicedKatakana = WithSemiVoicedMark();

void Append(std::string& out, uint16_t code) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

const KatakanaTable& TableFor(uint8_t next) {
  if (next == kVoicedMark) return kVoicedKatakana;
  if (next == kSemiVoicedMark) return kSemiVoicedKatakana;
  return kKatakana;
}

}  // namespace

std::string ConvertToFullWidth(std::string_view shift_jis) {
  std::string out;
  out.reserve(shift_jis.size() * 2);
  for (size_t at = 0; at < shift_jis.size(); ++at) {
    const auto byte = static_cast<uint8_t>(shift_jis[at]);
    if (byte < kFirstPrintable) {
      Append(out, kFullWidthSpace);
    } else if (byte <= kLastAscii) {
      Append(out, kFullWidthAscii[byte - kFirstPrintable]);
    } else if (byte >= kFirstHalfWidth && byte <= kLastHalfWidth) {
      const uint8_t next = at + 1 < shift_jis.size() ? static_cast<uint8_t>(shift_jis[at + 1]) : 0;
      const KatakanaTable& table = TableFor(next);
      if (&table != &kKatakana) ++at;
      Append(out, table[byte - kFirstHalfWidth]);
    } else if (at + 1 < shift_jis.size()) {
      out += shift_jis[at];
      out += shift_jis[++at];
    }
  }
  return out;
}

}  // namespace vorx
