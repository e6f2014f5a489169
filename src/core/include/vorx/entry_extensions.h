// What the single file systems tell of an entry, and what they can do to it. C++ only.
#pragma once

#include "vorx/calendar_time.h"
#include "vorx/file_system.h"

namespace vorx {

// The fields of an ISO 9660 directory record (ECMA-119 9.1).
class IVorxFSExtCDFS : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::CDFS;
  static constexpr uint8_t kHidden = 0x01;

  virtual uint8_t GetFileFlags() const = 0;
  virtual uint8_t GetFileUnitSize() const = 0;
  virtual uint8_t GetInterleaveGap() const = 0;
  virtual uint16_t GetVolumeSequenceNumber() const = 0;

 protected:
  ~IVorxFSExtCDFS() = default;
};

class IVorxFSExtISO9660 : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::ISO9660;
  virtual const VORX_WCHAR* GetName() const = 0;

 protected:
  ~IVorxFSExtISO9660() = default;
};

class IVorxFSExtJoliet : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::Joliet;
  virtual const VORX_WCHAR* GetName() const = 0;

 protected:
  ~IVorxFSExtJoliet() = default;
};

// In the order of Rock Ridge's TF entry; bit n of the time flags announces stamp n.
enum class PosixTime : int32_t {
  Creation,
  Modification,
  Access,
  AttributeChange,
  Backup,
  Expiration,
  Effective
};
inline constexpr int32_t kPosixTimeCount = 7;

// One component of a symbolic link's target. A list of them ends with End.
struct VorxPosixRecord {
  enum class Type : uint32_t {
    Text = 0,
    Current = 1,
    Parent = 2,
    Root = 3,
    VolumeRoot = 4,
    Host = 5,
    End = 6
  };
  Type type;
  uint32_t size;     // bytes of `data`
  const void* data;  // Text: the name, in UTF-8
};

// The components of a Rock Ridge name. A list of them ends with End.
enum class PosixNameKind : uint8_t { End = 0, Current = 1, Parent = 2, Host = 3, Text = 4 };

// Rock Ridge attributes.
class IVorxFSExtPosix : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::Posix;

  virtual uint32_t GetMode() const = 0;
  virtual uint32_t GetPosixValue1() const = 0;                 // the owner
  virtual uint32_t GetPosixValue2() const = 0;                 // the group
  virtual uint64_t GetPosixValue64() const = 0;                // the serial number; 0 for none
  virtual const VorxPosixRecord* GetExtraRecords() const = 0;  // null for none
  // The texts of the Text components, each with its terminator; null for none.
  virtual const VORX_WCHAR* GetNameComponents(const PosixNameKind** kinds) const = 0;
  virtual uint8_t GetTimeFlags() const = 0;
  virtual VORX_BOOL GetTime(PosixTime which, VORX_CALENDAR_TIME* time) const = 0;
  // True for a device.
  virtual VORX_BOOL GetDeviceNumber(uint32_t* number) const = 0;
  virtual IVorxFSExtPosix* Clone() const = 0;  // the caller destroys it
 protected:
  ~IVorxFSExtPosix() = default;
};

class IVorxFSExtMAC : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::Mac;

  virtual uint32_t GetFileType() const = 0;
  virtual uint32_t GetCreator() const = 0;
  virtual uint16_t GetFinderFlags() const = 0;
  virtual uint32_t GetReserved() const { return 0; }
  virtual uint64_t GetResourceForkBlock() const = 0;
  virtual uint64_t GetResourceForkSize() const = 0;

 protected:
  ~IVorxFSExtMAC() = default;
};

// The five operations before the extents and the four at the end hold slots only.
class IVorxFileSystemExtensionUDF : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::UDF;
  static constexpr uint8_t kHidden = 0x01;

  virtual FSResult Reserved2(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved3(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved4(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved5(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved6(void*) { return FSResult::NotSupported; }
  virtual uint32_t GetExtentCount() const = 0;
  // `*length` is in bytes. OutOfRange past the last extent.
  virtual FSResult GetExtent(uint32_t index, uint64_t* first_block, uint64_t* length) const = 0;
  virtual uint8_t GetFileCharacteristics() const = 0;  // ECMA-167 4/14.4.3
  virtual uint16_t GetIcbFlags() const = 0;            // ECMA-167 4/14.6.8
  virtual FSResult Reserved11(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved12(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved13(void*) { return FSResult::NotSupported; }
  virtual FSResult Reserved14(void*) { return FSResult::NotSupported; }

 protected:
  ~IVorxFileSystemExtensionUDF() = default;
};

// A driver counts blocks from the start of the volume's partition. What a generator records for the
// files that it writes counts from the start of the medium.
struct VorxUDFDataExtent {
  // Bits of `flags`.
  static constexpr uint64_t kHole = 1;      // the bytes are zeros, and have no blocks
  static constexpr uint64_t kEmbedded = 2;  // the bytes lie inside the file entry at that block

  uint64_t first_block;
  uint64_t length;  // bytes
  uint64_t flags;   // kept as they are
};
VORX_ASSERT_SIZE(VorxUDFDataExtent, 24);

// Where a file's data lies.
class IVorxFSExtUDFFileDataExtents : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::UDFFileDataExtents;

  virtual uint32_t GetExtentCount() const = 0;
  // Past the last extent, reading answers ReadFailed and changing WriteFailed.
  virtual FSResult GetExtent(uint32_t index, VorxUDFDataExtent* extent) const = 0;
  virtual FSResult SetExtent(uint32_t index, const VorxUDFDataExtent* extent) = 0;
  virtual FSResult AddExtent(const VorxUDFDataExtent* extent) = 0;
  virtual FSResult RemoveExtent(uint32_t index) = 0;
  virtual FSResult GetFileEntryBlock(uint64_t* block) const = 0;
  virtual FSResult SetFileEntryBlock(uint64_t block) = 0;

 protected:
  ~IVorxFSExtUDFFileDataExtents() = default;
};

// A file's recorded UDF file entry.
class IVorxFSExtUDFFileEntry : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::UDFFileEntry;

  virtual bool GetEntryBytes(const uint8_t** bytes, uint32_t* size) const = 0;
  virtual uint32_t GetEntryValue() const = 0;  // the entry's block in its partition
  virtual bool GetEntryPair(uint32_t* partition, uint32_t* length) const = 0;

 protected:
  ~IVorxFSExtUDFFileEntry() = default;
};

// The attributes of an entry that is about to be made; opaque to all but its driver.
class IVorxFSEntryTemplate {
 public:
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxFSEntryTemplate() = default;
};

class IVorxFSFileResizer {
 public:
  virtual void* Destroy(uint32_t flags) = 0;
  virtual FSResult Truncate() = 0;  // empties the file

 protected:
  ~IVorxFSFileResizer() = default;
};

class IVorxFSFileWriter {
 public:
  virtual int64_t Write(const void* data, uint64_t count) = 0;  // the bytes written, or -1
  virtual void* Destroy(uint32_t flags) = 0;
  virtual FSResult Flush() = 0;
  virtual int64_t Seek(int64_t offset, FSSeekOrigin origin) = 0;  // the new position, or -1

 protected:
  ~IVorxFSFileWriter() = default;
};

// Changes an entry. What comes through an out parameter is the caller's to destroy.
class IVorxFSExtWrite : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::Write;

  virtual FSResult Rename(const VORX_WCHAR* name) = 0;
  virtual FSResult Delete() = 0;
  virtual FSResult Reserved4() { return FSResult::NotSupported; }
  virtual FSResult AcquireObject(IVorxFSFileResizer** resizer) = 0;
  virtual FSResult OpenForWriting(IVorxFSFileWriter** writer) = 0;
  virtual FSResult Reserved7() { return FSResult::NotSupported; }
  // Windows' headers take the names CreateDirectory and CreateFile for macros.
  virtual FSResult CreateDirectoryEntry(const VORX_WCHAR* name, IVorxFSEntryTemplate* attributes,
                                        IVorxFileSystemEntry** entry) = 0;
  virtual FSResult CreateFileEntry(const VORX_WCHAR* name, IVorxFSEntryTemplate* attributes,
                                   IVorxFileSystemEntry** entry) = 0;

 protected:
  ~IVorxFSExtWrite() = default;
};

class IVorxFSExtMove : public IVorxFileSystemExtension {
 public:
  static constexpr auto kType = VorxFSExtensionsType::Move;

  virtual FSResult Reserved2() { return FSResult::NotSupported; }
  virtual FSResult Reserved3() { return FSResult::NotSupported; }
  virtual FSResult MoveTo(IVorxFSExtWrite* folder, const VORX_WCHAR* new_name) = 0;

 protected:
  ~IVorxFSExtMove() = default;
};

}  // namespace vorx
