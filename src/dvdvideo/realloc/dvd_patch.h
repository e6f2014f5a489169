// What the reallocation engine sees of a DVD-Video file set, and what it answers.
//
// The engine computes where every file of VIDEO_TS lies when the files follow one another without
// gaps in DVD-Video order (VIDEO_TS.IFO, .VOB, .BUP, then each title set's IFO, menu VOB, title
// VOBs and BUP), and rewrites each address field of the IFO files that says otherwise, in the IFO
// and in its BUP alike. It never changes a source file: patched copies go back through the file
// items.
#pragma once

#include <cstdint>
#include <string>

namespace vorx::dvd_patch {

// Codes of a run; 0 is success. Negative codes of the interfaces below pass through unchanged.
enum Code : int32_t {
  kOk = 0,
  kFailed = -1,
  kNameTooLong = -2,
  kNoTempName = -3,
  kNoMemory = -4,
  kBadTitleSetTable = -5,
  kBadVobNumber = -6,
  kTooManyTitleSets = -7,
  kNoPath = -8,
  kAccessDenied = -10,
  kBadHandle = -11,
  kDeadlock = -12,
  kTooManyOpenFiles = -13,
  kNoSuchFile = -14,
  kDiskFull = -15,
  kReadFault = -16,
  kFileError = -17,
  kBadSize = -19,
  kBadIdentifier = -20,
  kMissingFile = -21,
  kUnaddressedMenu = -22,
  kTitleSetBeyondCount = -23,
  kSizeMismatch = -24,
};

class IFileItem {
 public:
  virtual ~IFileItem() = default;
  // Copies the source file's path with its NUL and answers its length with the NUL; with
  // `capacity` 0 only answers that length. 0: no file. Negative: a code.
  virtual int32_t GetFileName(char16_t* buffer, uint32_t capacity) = 0;
  // Once for every file the engine patched, before a successful run hands it over.
  virtual void NotifyModified(bool commit) = 0;
  // File mode: the temporary file that holds the patched content.
  virtual void SetPatchedFile(const char16_t* name) = 0;
  // Memory mode: the buffer of IService::AllocBuffer() that holds the patched content, whose
  // owner the receiver becomes.
  virtual void SetPatchedBuffer(uint8_t* buffer) = 0;
};

class IVideoManager {
 public:
  virtual ~IVideoManager() = default;
  virtual IFileItem* GetIFO() = 0;
  virtual bool HasVOB() = 0;
  virtual IFileItem* GetVOB() = 0;
  virtual IFileItem* GetBUP() = 0;
};

class ITitleSet {
 public:
  virtual ~ITitleSet() = default;
  // A placeholder for a number that has no files.
  virtual bool IsAbsent() = 0;
  virtual IFileItem* GetIFO() = 0;
  virtual bool HasMenuVOB() = 0;
  virtual IFileItem* GetMenuVOB() = 0;
  virtual IFileItem* GetBUP() = 0;
  virtual uint32_t GetTitleVOBCount() = 0;
  // VTS_nn_(index + 1).VOB; index below GetTitleVOBCount().
  virtual IFileItem* GetTitleVOB(uint32_t index) = 0;
};

class IDescription {
 public:
  static constexpr uint32_t kMemoryMode = 0x1;

  virtual ~IDescription() = default;
  virtual IVideoManager* GetVMG() = 0;
  virtual uint32_t GetVTSCount() = 0;
  // Title set index + 1, or null.
  virtual ITitleSet* GetVTS(uint32_t index) = 0;
  virtual uint32_t GetFlags() = 0;
};

class IService {
 public:
  virtual ~IService() = default;
  // File mode: as IFileItem::GetFileName, for a new temporary file of `size` bytes.
  virtual int32_t GetTempFileName(char16_t* buffer, uint32_t capacity, uint64_t size) = 0;
  // Memory mode. Negative: a code, and `*buffer` is null.
  virtual int32_t AllocBuffer(uint8_t** buffer, uint32_t size) = 0;
  virtual int32_t FreeBuffer(uint8_t* buffer) = 0;
};

// What the last run found.
struct Result {
  enum Flags : uint16_t {
    kDomainValid = 0x0001,
    kFileNameValid = 0x0002,
    kTitleSetValid = 0x0004,
    kVobValid = 0x0008,
  };
  enum class Domain : uint32_t { VideoManager = 0, TitleSet = 1 };
  // In `vob`: the title VOBs as a whole.
  static constexpr uint8_t kAllTitleVobs = 0xFF;

  uint16_t flags = 0;
  int32_t code = kOk;
  Domain domain = Domain::VideoManager;
  uint8_t title_set = 0;
  uint8_t vob = 0;
  std::u16string file_name;  // at most 259 characters
};

// One run. One runs at a time in a process. Never throws.
int32_t DVDRealloc(IDescription& description, IService& service);
// The result block of the last run.
Result DVDReallocGetResult();

}  // namespace vorx::dvd_patch
