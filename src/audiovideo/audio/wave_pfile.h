// A WAV file written from CD audio.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/files/pfile.h"

namespace vorx {

class CPortableFile;

// Takes CD audio and writes it as PCM of 11025, 22050 or 44100 Hz, 8 or 16 bits, 1 or 2 channels
// (see sample_conversion.h). CD bytes that do not make a whole output frame wait for the next
// write. The file is created by the first write; Close() fills in the lengths of the header and
// answers whether every byte reached the disk.
//
// Only Write(), Close(), GetPosition() (the bytes written, header included) and Delete() do
// anything. One thread at a time.
class CWavePFile final : public PFile {
 public:
  // GetError() answers kFileFailed for a format that cannot be written.
  CWavePFile(std::u16string_view path, int32_t rate, int32_t channels, int32_t bits);
  ~CWavePFile() override;

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError GetError() override { return error_; }
  FileError GetPosition(uint64_t* position) override;
  FileError Seek(SeekOrigin, int64_t) override { return kFileFailed; }
  FileError Close() override;
  const char16_t* GetFileName() override { return path_.c_str(); }
  FileError GetSize(uint64_t*) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override;

 private:
  bool IsCdAudio() const;
  FileError OpenFile();
  FileError WriteBytes(const uint8_t* data, size_t size);
  FileError WriteConverted(std::vector<uint8_t>& block);

  std::u16string path_;
  int32_t rate_;
  int32_t channels_;
  int32_t bits_;
  std::unique_ptr<CPortableFile> file_;
  FileError error_ = kFileOk;
  uint64_t written_ = 0;          // header included
  std::vector<uint8_t> pending_;  // CD bytes short of one output frame
};

}  // namespace vorx
