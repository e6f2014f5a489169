#pragma once

#include "foundation/bytes/endian.h"
#include "foundation/files/pfile.h"
#include "foundation/text/basic_string.h"

namespace vorx {

enum class MYSTR_EXCEPTION { NullText = 0 };

// A string with a stored form: the number of characters with the terminator, in four bytes, and
// then those characters.
template <typename Char>
class CMyString : public std::basic_string<Char> {
 public:
  using Base = std::basic_string<Char>;

  CMyString() = default;
  CMyString(Base text) : Base(std::move(text)) {}
  // At most `limit` characters, all for a negative limit. Throws MYSTR_EXCEPTION for a null text.
  CMyString(const Char* text, int limit = -1) : Base(CBasicString<Char>(text, limit)) {
    if (!text) throw MYSTR_EXCEPTION::NullText;
  }

  const Char* GetString() const { return this->c_str(); }
  // Up to the first 0.
  int GetLength() const { return static_cast<int>(Base::traits_type::length(GetString())); }
  // 0 outside the text.
  Char GetAt(int index) const {
    return index >= 0 && index < std::ssize(*this) ? (*this)[index] : 0;
  }
  // A search for 0 answers the length.
  int Find(Char c) const {
    return c == 0 ? GetLength() : CBasicString<Char>(GetString()).FindChar(c);
  }

  CMyString Left(int count) const { return Mid(0, count); }
  // A start past the end means the last character.
  CMyString Mid(int start, int count) const {
    if (start < 0 || count < 0 || GetLength() == 0) return {};
    return {GetString() + std::min(start, GetLength() - 1), count};
  }
  void Reverse() { std::reverse(this->begin(), this->begin() + GetLength()); }

  bool Serialize(PFile& stream) const {
    const uint32_t count = GetLength() + 1;
    uint8_t stored_count[4];
    WriteLittleEndian32(stored_count, count);
    return stream.WriteAll(stored_count, sizeof stored_count) &&
           stream.WriteAll(GetString(), count * sizeof(Char));
  }

  // Changes nothing on failure.
  bool Deserialize(PFile& stream) {
    uint8_t stored_count[4];
    if (!stream.ReadExactly(stored_count, sizeof stored_count)) return false;
    // In pieces, so that a false count costs no more memory than the stream holds.
    constexpr uint32_t kPiece = 4096;
    Base text;
    for (uint32_t left = ReadLittleEndian32(stored_count), piece; left > 0; left -= piece) {
      piece = std::min(left, kPiece);
      text.resize(text.size() + piece);
      if (!stream.ReadExactly(&text[text.size() - piece], piece * sizeof(Char))) return false;
    }
    this->assign(text.c_str());
    return true;
  }
};

}  // namespace vorx
