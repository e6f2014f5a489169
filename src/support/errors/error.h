// Error entries. Whatever fails builds one as a local and hands it to ERRAdd() (error_list.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorx {

// Windows' icon ids, and the engine's own.
enum class ErrorIcon : int32_t {
  None = 0,
  Log = 30,
  Failure = 257,
  Progress = 262,
  Success = 265,
  Hand = 32513,
  Question = 32514,
  Exclamation = 32515,
  Asterisk = 32516,
};

// What an entry is to the person who reads it: one kind for each icon.
enum class ErrorKind : int32_t {
  None = 0,
  Information = 1,
  Error = 2,
  Warning = 3,
  Question = 4,
  Progress = 5,
  Log = 6,
  Success = 7,
  Failure = 8,
  Unknown = 9,
};

ErrorKind IconIdToErrorKind(ErrorIcon icon);

struct DescriptionStyle {
  bool detail = false;     // the reader also wants what is meant for the error log only
  bool translated = true;  // in the language in force rather than in English
};

// The base of every entry. A derived class names its module and, unless its texts are those of
// the message file, overrides Describe().
class CVorxError {
 public:
  using Lines = std::vector<std::u16string>;

  // Notes the time and the calling thread's name.
  CVorxError(std::u16string_view source_file, int32_t source_line, int32_t code);
  virtual ~CVorxError() = default;

  // The module tag, which is also the entry's section of the message file.
  virtual std::u16string GetTypeName() const = 0;

  // By default the lines of the text whose number is the entry's code; none when it is missing.
  virtual Lines Describe(DescriptionStyle style) const;

  virtual bool Fatal() const { return fatal_; }
  virtual ErrorKind GetErrorIcon() const { return ErrorKind::Error; }
  virtual std::u16string GetThreadName() const { return thread_name_; }

  // Empty after the last line.
  std::u16string GetDescriptionLine(size_t line, bool detail = false) const;

  int32_t GetError() const { return code_; }
  const std::u16string& GetErrorFile() const { return source_file_; }
  int32_t GetLine() const { return source_line_; }
  int64_t GetTime() const { return time_; }  // seconds since 1970

  void SetFatal(bool fatal) { fatal_ = fatal; }
  void EnableMessageTranslation(bool enable) { translated_ = enable; }
  bool IsMessageTranslationEnabled() const { return translated_; }

 protected:
  CVorxError(const CVorxError&) = default;
  CVorxError(CVorxError&&) = default;
  CVorxError& operator=(const CVorxError&) = default;
  CVorxError& operator=(CVorxError&&) = default;

 private:
  std::u16string source_file_;
  int32_t source_line_;
  int32_t code_;
  int64_t time_;
  std::u16string thread_name_;
  bool fatal_ = false;
  bool translated_ = true;
};

// Everything that an entry answers, as a value. It needs neither the entry nor the module whose
// class that was.
class CErrorClone final : public CVorxError {
 public:
  explicit CErrorClone(const CVorxError& entry);

  std::u16string GetTypeName() const override { return type_name_; }
  Lines Describe(DescriptionStyle style) const override;
  ErrorKind GetErrorIcon() const override { return kind_; }
  std::u16string GetThreadName() const override { return shown_thread_name_; }

 private:
  std::u16string type_name_;
  ErrorKind kind_;
  std::u16string shown_thread_name_;
  std::array<std::array<Lines, 2>, 2> lines_;  // by detail, then by translated
};

// The entry's lines up to the first empty one, joined with line feeds.
std::u16string GetErrorDescription(const CVorxError& entry, bool detail);

}  // namespace vorx
