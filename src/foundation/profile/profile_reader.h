// Settings files in the INI layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/profile/text_file.h"

namespace vorx {

// Section names are trimmed and compared with regard to case. A key is all that stands before the
// first '=' of a line, spaces included, and is compared without regard to case.
class CAbstractProfileReader {
 public:
  virtual ~CAbstractProfileReader() = default;

  // Refuses texts that would not read back as given, such as those with a line break.
  virtual bool WriteString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value) = 0;
  // The default when the key is missing; nothing when the section is.
  virtual std::optional<std::u16string> GetString(std::u16string_view section,
                                                  std::u16string_view key,
                                                  std::u16string_view default_value) const = 0;
  // The default when the key is missing; 0 when the section is, or when the value is no number.
  virtual int32_t GetInt(std::u16string_view section, std::u16string_view key,
                         int32_t default_value) const = 0;
  // Copies the section's lines, each with a terminator, until the buffer is full. Answers the
  // number of characters written.
  virtual size_t GetSection(std::u16string_view section, std::span<char16_t> buffer) const = 0;
  // False when the file cannot be read. One that does not exist is created by the first change.
  virtual bool Open(std::u16string_view path) = 0;
};

// Holds the file in memory. Lines before the first section, and later sections of the same name,
// are dropped.
class CWindowsProfileReader : public CAbstractProfileReader {
 public:
  // Calls Save().
  ~CWindowsProfileReader() override;

  bool WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view value) override;
  std::optional<std::u16string> GetString(std::u16string_view section, std::u16string_view key,
                                          std::u16string_view default_value) const override;
  int32_t GetInt(std::u16string_view section, std::u16string_view key,
                 int32_t default_value) const override;
  size_t GetSection(std::u16string_view section, std::span<char16_t> buffer) const override;
  bool Open(std::u16string_view path) override;

  // After a change, replaces the file with the sections in sorted order. A failure leaves the old
  // file whole.
  bool Save();

 private:
  using Lines = std::vector<std::u16string>;

  void Parse(std::u16string_view text);
  const Lines* FindSection(std::u16string_view section) const;

  std::u16string path_;
  TextEncoding encoding_ = TextEncoding::Ansi;
  std::map<std::u16string, Lines> sections_;  // by header line
  bool modified_ = false;
};

}  // namespace vorx
