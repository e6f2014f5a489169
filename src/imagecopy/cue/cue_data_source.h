// Byte ranges of the data files that a cue sheet names, as its tracks read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/pfile.h"
#include "platform/file.h"

namespace vorx {

// A readable range of bytes. One thread at a time.
class CAbstractDataSource {
 public:
  virtual ~CAbstractDataSource() = default;

  // Starts at the first byte of the range; true when it is open afterwards.
  virtual bool Open() = 0;
  // True when exactly `count` bytes were read.
  virtual bool Read(void* buffer, uint32_t count) = 0;
  virtual bool Close() = 0;
  virtual bool IsValid() const = 0;
  virtual bool GetLength(uint64_t& length) const = 0;
};

// Files of 4 GiB and more are refused: the sheet's offsets have 32 bits.
inline constexpr uint64_t kLargestCueDataFile = UINT32_MAX;

// A range of a file's bytes. Offset and length both 0 stand for the whole file. It is valid when
// the path names a regular file that can be opened for reading and that holds the range.
class CBinaryFileSource final : public CAbstractDataSource {
 public:
  CBinaryFileSource(std::u16string_view path, uint64_t offset, uint64_t length);

  bool Open() override;
  bool Read(void* buffer, uint32_t count) override;
  bool Close() override;
  bool IsValid() const override { return valid_; }
  bool GetLength(uint64_t& length) const override;

 private:
  platform::File file_;
  bool valid_ = false;
  std::u16string path_;
  uint64_t offset_;
  uint64_t length_;
  uint64_t position_ = 0;  // within the range
};

// A range of the CD audio that a decoder of the audio plug-in manager makes of a file (WAVE, AIFF
// or MP3), in the same terms.
class CAudioFileSource final : public CAbstractDataSource {
 public:
  CAudioFileSource(std::u16string_view path, uint64_t offset, uint64_t length);
  ~CAudioFileSource() override;

  bool Open() override;
  bool Read(void* buffer, uint32_t count) override;
  bool Close() override;
  bool IsValid() const override { return valid_; }
  bool GetLength(uint64_t& length) const override;

 private:
  std::unique_ptr<PFile> audio_;
  bool valid_ = false;
  bool open_ = false;
  uint64_t offset_;
  uint64_t length_;
};

// Ranges of several files, one after the other: a track whose pause ends one file and whose
// index 1 begins the next.
class CChainedDataSource final : public CAbstractDataSource {
 public:
  explicit CChainedDataSource(std::vector<std::unique_ptr<CAbstractDataSource>> parts);

  bool Open() override;
  bool Read(void* buffer, uint32_t count) override;
  bool Close() override;
  bool IsValid() const override;
  bool GetLength(uint64_t& length) const override;

 private:
  std::vector<std::unique_ptr<CAbstractDataSource>> parts_;
  std::vector<uint64_t> lengths_;
  size_t part_ = 0;
  uint64_t left_in_part_ = 0;
  bool open_ = false;
};

}  // namespace vorx
