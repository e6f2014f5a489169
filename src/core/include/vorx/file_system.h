// The volumes, folders and files that a file-system driver finds on a block access. C++ only.
//
// Ownership: GetVolume(), GetRootEntry(), Clone() and OpenFile() hand out new objects, which the
// receiver destroys before it destroys the driver; an entry may outlive the volume object and the
// parent it came from. Extensions belong to the object that lists them, unless said otherwise.
// Texts belong to the object that answers them.
#pragma once

#include "vorx/block_access.h"

namespace vorx {

// Entries, volumes and drivers each have their own extensions, and some numbers serve twice.
enum class VorxFSExtensionsType : int32_t {
  // Of entries
  CDFS = 0,
  ISO9660 = 1,
  Joliet = 2,
  Posix = 4,
  Mac = 5,
  Write = 11,
  Move = 16,
  UDF = 18,
  UDFFileDataExtents = 28,
  UDFFileEntry = 41,
  // Of volumes
  VolumeDescriptorTexts = 0,
  VolumeProperties = 6,
  VolumeEntryTemplates = 12,
  VolumeRSATV1 = 17,
  VolumeUDF = 18,
  VolumeSpaceBitmap = 22,
  VolumeHdDvdRecording = 23,
  VolumeGrow = 24,
  VolumeUDF2 = 26,
  VolumeTemporaryVmgi = 32,
  VolumeUnfinalize = 39,
  // Of drivers
  VirtualMultisession = 7,
};

// Every extension interface (entry_extensions.h, volume_extensions.h) names its type as kType.
class IVorxFSExtensionBase {
 public:
  virtual VorxFSExtensionsType GetType() const = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxFSExtensionBase() = default;
};
class IVorxFileSystemExtension : public IVorxFSExtensionBase {
 protected:
  ~IVorxFileSystemExtension() = default;
};
class IVorxFileSystemVolumeExtension : public IVorxFSExtensionBase {
 protected:
  ~IVorxFileSystemVolumeExtension() = default;
};
class IVorxFileSystemMediumExtension : public IVorxFSExtensionBase {
 protected:
  ~IVorxFileSystemMediumExtension() = default;
};

// A time as a file system records it. Universal time is `hour` less both offsets.
struct VorxFSTime {
  int32_t hundredths;
  int32_t second;
  int32_t minute;
  int32_t hour;
  int32_t day;    // from 1
  int32_t month;  // from 1
  int32_t year;   // in full
  int32_t zone_hours;
  int32_t daylight_hours;
};
VORX_ASSERT_SIZE(VorxFSTime, 36);

enum class FSSeekOrigin : int32_t { Start = 0, Current = 1, End = 2 };

class IVorxFileSystemFileHandle {
 public:
  // The bytes read: fewer at the end of the file, -1 on failure.
  virtual int64_t Read(void* buffer, uint64_t count) = 0;
  // The new position, or -1.
  virtual int64_t Seek(int64_t offset, FSSeekOrigin origin) = 0;
  // The last failure, which is then forgotten.
  virtual FSResult TakeError() = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxFileSystemFileHandle() = default;
};

// A file or a folder.
class IVorxFileSystemEntry {
 public:
  virtual IVorxFileSystemEntry* Clone() = 0;
  virtual const VORX_WCHAR* GetName() = 0;
  // The first block of the data, counted from the start of the medium.
  virtual uint64_t GetLocation() = 0;
  virtual int32_t GetExtensionCount() = 0;
  virtual IVorxFileSystemExtension* GetExtension(int32_t index) = 0;
  virtual IVorxFileSystemExtension* FindExtension(VorxFSExtensionsType type) = 0;

  // Listing a folder: `*child` is the child in hand, null at the end or after a failure.
  // GetNextChild() destroys it for the next one and EndChildren() for none; Clone() it to keep it.
  // A file answers NotADirectory.
  virtual FSResult GetFirstChild(IVorxFileSystemEntry** child) = 0;
  virtual FSResult GetNextChild(IVorxFileSystemEntry** child) = 0;
  virtual FSResult EndChildren(IVorxFileSystemEntry** child) = 0;

  virtual FSResult OpenFile(IVorxFileSystemFileHandle** handle) = 0;
  virtual uint64_t GetSize() = 0;  // bytes

  // Ok when the file system records that time.
  virtual FSResult GetModificationTime(VorxFSTime* time) = 0;
  virtual FSResult GetAccessTime(VorxFSTime* time) = 0;
  virtual FSResult GetCreationTime(VorxFSTime* time) = 0;

  virtual VORX_BOOL IsDirectory() = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxFileSystemEntry() = default;
};

enum class VorxFSVolumeType : int32_t {
  ISO9660 = 0,
  Joliet = 1,
  UDF = 2,
  FAT = 3,
  Combined = 4,
  RockRidge = 5,
};

class IVorxFileSystemVolume {
 public:
  virtual VorxFSVolumeType GetType() = 0;
  virtual const VORX_WCHAR* GetName() = 0;  // may be null
  virtual int32_t GetExtensionCount() = 0;
  virtual IVorxFileSystemVolumeExtension* GetExtension(int32_t index) = 0;
  virtual IVorxFileSystemVolumeExtension* FindExtension(VorxFSExtensionsType type) = 0;
  virtual IVorxFileSystemEntry* GetRootEntry() = 0;  // null when it cannot be read
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxFileSystemVolume() = default;
};

// The file systems of one track.
class IVorxMediumDriver {
 public:
  virtual int32_t GetVolumeCount() = 0;
  virtual IVorxFileSystemVolume* GetVolume(int32_t index) = 0;  // null when there is none
  virtual int32_t GetExtensionCount() = 0;
  virtual IVorxFileSystemMediumExtension* GetExtension(int32_t index) = 0;
  virtual IVorxFileSystemMediumExtension* FindExtension(VorxFSExtensionsType type) = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~IVorxMediumDriver() = default;
};

}  // namespace vorx
