// The abstract file. Code that moves data sees nothing else.
#pragma once

#include <cstdint>
#include <memory>

namespace vorx {

// 0, a Windows error code (on both targets), or kFileFailed. A few classes add codes of their own.
using FileError = uint32_t;
inline constexpr FileError kFileOk = 0;
// A bad argument, an unsupported operation or an internal shortage.
inline constexpr FileError kFileFailed = 0xFFFFFFFF;

enum class SeekOrigin : int32_t {
  None = 0,
  Start = 1,
  End = 2,  // each class says which way the offset counts
  Current = 3,
};

// Where a file's bytes come from, so that a burn can tell when a source is its own target.
struct PFileLocation {
  enum class Kind : uint32_t {
    LocalDrive = 0,  // `value` is the drive letter
    Device = 1,      // `value` is the drive object that holds the source disc
    None = 3,
  };
  Kind kind = Kind::None;
  intptr_t value = 0;

  bool operator==(const PFileLocation&) const = default;
};

// A named byte stream with a 64-bit position and size. An object belongs to one thread at a time.
// Its destructor closes it and never removes anything from disk.
class PFile {
 public:
  virtual ~PFile() = default;

  // A new object over the same data, or null when the class cannot make one.
  virtual std::unique_ptr<PFile> Clone() = 0;
  virtual FileError Write(const void* data, uint32_t count, uint32_t* written) = 0;
  // A short read at the end of the file is no error; `*read` tells how many bytes came.
  virtual FileError Read(void* buffer, uint32_t count, uint32_t* read) = 0;
  // The code of the last failure; kFileOk while the file is usable.
  virtual FileError GetError() = 0;
  virtual FileError GetPosition(uint64_t* position) = 0;
  virtual FileError Seek(SeekOrigin origin, int64_t offset) = 0;
  // Writes what is still buffered: only a successful Close() says that all data reached the file.
  virtual FileError Close() = 0;
  // A path, or a fixed name for a file that has none. Valid while the object lives.
  virtual const char16_t* GetFileName() = 0;
  virtual FileError GetSize(uint64_t* size) = 0;
  // Makes the file end at the current position.
  virtual FileError SetEnd() = 0;
  // Closes the file and removes it.
  virtual FileError Delete() = 0;
  virtual PFileLocation GetDriveLocation() { return {}; }

  // The size, or -1 when it cannot be read.
  int64_t GetLength();
  // One Read() or Write(); true when it moved all `count` bytes.
  bool ReadExactly(void* buffer, uint32_t count);
  bool WriteAll(const void* data, uint32_t count);
};

}  // namespace vorx
