// A file put together from other files.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/files/pfile.h"
#include "foundation/files/range_map.h"

namespace vorx {

// Maps ranges of its offsets to files, which it does not own and which must outlive it. A transfer
// ends at the first byte that it cannot move: in a hole, or where a file is shorter than its range.
class ComposedPFile : public PFile {
 public:
  // Maps [start, start + length) to the beginning of `file`, over whatever was there. A length of
  // 0 stands for the file's size.
  FileError InsertFile(PFile* file, int64_t start, int64_t length = 0);
  // The same, behind the last range.
  FileError AppendFile(PFile* file, int64_t length = 0);

  // The copy shares the mapped files.
  std::unique_ptr<PFile> Clone() override;
  // Fails when not all bytes could be written, unless the whole request lies in a hole.
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  // The first error of a mapped file.
  FileError GetError() override;
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is subtracted.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  // Closes the mapped files and keeps the map.
  FileError Close() override;
  const char16_t* GetFileName() override { return u"COMPOSEDFILE"; }
  // The end of the last range. Fails without one, as do SetEnd() and seeking from the end.
  FileError GetSize(uint64_t* size) override;
  // Cuts the map, not the mapped files.
  FileError SetEnd() override;
  FileError Delete() override { return kFileFailed; }

  const RangeMap& ranges() const { return ranges_; }

 private:
  template <typename Move>
  FileError Transfer(uint32_t count, uint32_t* done, Move move);
  Range Request(uint32_t count) const;

  RangeMap ranges_;
  int64_t position_ = 0;
};

}  // namespace vorx
