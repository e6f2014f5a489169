// A data compilation as a tree that an application fills: folders, files on disk, and files whose
// bytes a producer writes while the disc is burned. C++ only.
//
// The application gives back a container, a file content and an IDirectoryEntry2 with Release().
// Everything else that it reaches through a container belongs to the container, and so do texts.
// Removing an entry ends all that was reached through it, so release those objects first. Change
// nothing while the container is being burned or has a read handle.
#pragma once

#include "vorx/object.h"
#include "vorx/types.h"

namespace vorx::FileSystemContent {

class InterfaceBase {
 public:
  // Another view of the object, by the exact name of its interface; null when it has none.
  virtual void* GetInterface(const char* /*name*/) { return nullptr; }
  virtual void* GetInterfaceByNumber(int32_t /*number*/) { return nullptr; }
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~InterfaceBase() = default;
};

class IDataInputStream : public InterfaceBase {
 public:
  virtual bool Write(const void* data, uint32_t size) = 0;  // true when all was taken
 protected:
  ~IDataInputStream() = default;
};

// What a producer writes to.
class IDataInputStream2 : public IDataInputStream {
 public:
  bool Write(const void* data, uint32_t size) override { return Write2(data, size); }
  // False when the stream only counts the bytes.
  virtual bool WantsData() = 0;
  // False when the reader is gone: the producer then stops.
  virtual bool Write2(const void* data, uint32_t size) = 0;

 protected:
  ~IDataInputStream2() = default;
};

// Implemented by the application. Produce() runs on a thread of the library, and may run more than
// once (a simulation, several copies, a verification); it must write the same bytes each time.
class IFileProducer : public InterfaceBase {
 public:
  // Writes the whole file, in pieces of any size. 0 for success, anything else for a failure.
  // Fewer bytes than the file's size fail the burn; a write beyond that size is refused.
  virtual int32_t Produce(IDataInputStream2* stream) = 0;
  virtual void Release() = 0;

 protected:
  ~IFileProducer() = default;
};

class IBurnAtOnceInfo : public InterfaceBase {
 public:
  virtual uint32_t GetStartSector() = 0;

 protected:
  ~IBurnAtOnceInfo() = default;
};

// A produced file's bytes. Read until fewer come than were asked for.
class IFileContent : public InterfaceBase {
 public:
  virtual uint32_t Read(void* buffer, uint32_t size) = 0;
  virtual bool IsFinished() = 0;
  virtual bool HasFailed() = 0;
  virtual void Release() = 0;

 protected:
  ~IFileContent() = default;
};

class IDirectory;

// Value A orders the files' data on the disc (0 for no wish); value B orders a folder's entries.
class IDirectoryEntry : public InterfaceBase {
 public:
  // A producer's own failure code passes through MeasureSize() unchanged.
  enum ENTRY_ERROR : int32_t {
    ENTRY_OK = 0,
    ENTRY_FAILED = 1,  // its source is missing, or memory
    ENTRY_IS_DIRECTORY = 2,
    ENTRY_HAS_NO_CONTENT = 3,  // its bytes come from its source path
    ENTRY_NOT_FOR_DIRECTORY = 5,
  };

  // For GetInterfaceByNumber().
  static constexpr int32_t kProducerInterface = 1;   // IFileProducer
  static constexpr int32_t kContainerInterface = 2;  // IDirectoryEntryContainer2

  virtual const VORX_WCHAR* GetName() = 0;
  virtual IDirectory* GetDirectory() = 0;  // null for a file
  virtual ENTRY_ERROR CreateFileContent(IFileContent** content) = 0;
  virtual const VORX_WCHAR* GetSourcePath() = 0;  // may be null
  virtual uint64_t GetSize() = 0;
  virtual int32_t GetValueA() = 0;
  virtual int32_t GetValueB() = 0;
  virtual uint32_t GetItemValue() = 0;
  virtual uint32_t GetStartBlock() = 0;

 protected:
  ~IDirectoryEntry() = default;
};

class IDirectoryEntry2 : public IDirectoryEntry {
 public:
  virtual void Release() = 0;

 protected:
  ~IDirectoryEntry2() = default;
};

class IDirectoryEntryContainer : public IDirectoryEntry {
 public:
  // For SetFileFlags(). A file has at most one of kFixed, kImported, kLinked and kInLaterTrack:
  // the first that is switched on. Switching off one of the first two makes it an ordinary file
  // again.
  static constexpr uint32_t kAssociated = 0x01;       // a mark that no supplied generator records
  static constexpr uint32_t kFixed = 0x02;            // it is written at its start block
  static constexpr uint32_t kImported = 0x04;         // it already lies at its start block
  static constexpr uint32_t kLinked = 0x08;           // it has no data of its own on the disc
  static constexpr uint32_t kPrepareRecorder = 0x10;  // DVD-Video: the recorder needs preparing
  // Its data are another track of the same session, whose number is its item value; the
  // generator sets its start block (a Video CD's MPEG files).
  static constexpr uint32_t kInLaterTrack = 0x20;

  virtual void SetSize(uint64_t size) = 0;
  virtual void SetValueA(int32_t value) = 0;
  virtual void SetValueB(int32_t value) = 0;
  virtual void SetStartBlock(uint32_t block) = 0;
  virtual void SetFixedStartBlock(uint32_t block) = 0;
  virtual void SetByteValue(uint8_t value) = 0;
  virtual void SetItemValue(uint32_t value) = 0;
  virtual void SetFileFlags(bool on, uint32_t mask) = 0;

 protected:
  ~IDirectoryEntryContainer() = default;
};

class IDirectoryEntryContainer2 : public IDirectoryEntryContainer {
 public:
  virtual IFileProducer* GetProducer() = 0;  // may be null
  virtual ENTRY_ERROR MeasureSize() = 0;
  virtual ENTRY_ERROR SetFileValueA(uint64_t value) = 0;

 protected:
  ~IDirectoryEntryContainer2() = default;
};

// Times are seconds since 1970-01-01 00:00:00 UTC.
class IDirectoryEntryContainerTime {
 public:
  virtual void SetCreationTime(int64_t time) = 0;
  virtual void SetAccessTime(int64_t time) = 0;
  virtual void SetModificationTime(int64_t time) = 0;

 protected:
  ~IDirectoryEntryContainerTime() = default;
};

class IDirectory : public InterfaceBase {
 public:
  virtual uint64_t GetEntryCount() = 0;
  virtual IDirectoryEntry2* GetEntry(uint32_t index) = 0;  // null past the end
 protected:
  ~IDirectory() = default;
};

// Names compare without regard to case.
class IDirectory2 : public IDirectory {
 public:
  virtual IDirectoryEntry2* FindEntry(const VORX_WCHAR* name) = 0;
  virtual bool ContainsEntry(const VORX_WCHAR* name) = 0;

 protected:
  ~IDirectory2() = default;
};

// Adding and finding answer null when they fail: a name must be new to its folder, and a source
// file must exist. A file that has been added owns its producer; otherwise the producer stays the
// application's. Finding and removing take the folder's own entry of that name, else the first
// further down.
class IDirectoryContainer : public IDirectory {
 public:
  virtual IDirectoryContainer* AddDirectory(const VORX_WCHAR* name, int32_t value_b) = 0;
  virtual IDirectoryEntryContainer2* AddExistingFile(const VORX_WCHAR* name,
                                                     const VORX_WCHAR* source_path, int32_t value_a,
                                                     int32_t value_b) = 0;
  virtual IDirectoryEntryContainer2* AddProducedFile(const VORX_WCHAR* name,
                                                     IFileProducer* producer, uint64_t size,
                                                     int32_t value_a, int32_t value_b) = 0;
  virtual bool RemoveEntry(const VORX_WCHAR* name) = 0;
  virtual IDirectoryEntryContainer2* GetFileEntry(uint32_t index) = 0;
  virtual IDirectoryEntryContainer2* FindFileEntry(const VORX_WCHAR* name) = 0;
  virtual IDirectoryContainer* FindDirectory(const VORX_WCHAR* name) = 0;

 protected:
  ~IDirectoryContainer() = default;
};

class IDirectoryContainerSearch {
 public:
  static constexpr int32_t kChildrenOnly = 1;  // any other mode searches the whole subtree
  virtual IDirectoryContainer* SearchDirectory(const VORX_WCHAR* name, int32_t mode,
                                               int32_t reserved) = 0;

 protected:
  ~IDirectoryContainerSearch() = default;
};

// Each answers whether the named folder was found.
class IDirectoryContainerTime {
 public:
  virtual bool SetDirectoryCreationTime(const VORX_WCHAR* name, int64_t time) = 0;
  virtual bool SetDirectoryAccessTime(const VORX_WCHAR* name, int64_t time) = 0;
  virtual bool SetDirectoryModificationTime(const VORX_WCHAR* name, int64_t time) = 0;

 protected:
  ~IDirectoryContainerTime() = default;
};

// Paths are names joined by backslashes, with none in front. They know only the folders that were
// added by path. AddFilePath() releases the producer when it does not know the folder.
class IDirectoryContainerFastAddAndRemove {
 public:
  virtual IDirectoryContainer* AddDirectoryPath(const VORX_WCHAR* path, int32_t value_b) = 0;
  virtual IDirectoryEntryContainer2* AddFilePath(const VORX_WCHAR* path, IFileProducer* producer,
                                                 uint64_t size, int32_t value_a,
                                                 int32_t value_b) = 0;
  virtual bool RemovePath(const VORX_WCHAR* path) = 0;

 protected:
  ~IDirectoryContainerFastAddAndRemove() = default;
};

class IFileSystemContent : public InterfaceBase {
 public:
  virtual const VORX_WCHAR* GetVolumeName() = 0;
  virtual IDirectory* GetRootDirectory() = 0;

 protected:
  ~IFileSystemContent() = default;
};

class IFileSystemDescContainer : public IFileSystemContent {
 public:
  virtual void SetVolumeName(const VORX_WCHAR* name) = 0;  // for ISO 9660, Joliet and UDF
  virtual IDirectoryContainer* GetRootContainer() = 0;
  virtual void Release() = 0;

 protected:
  ~IFileSystemDescContainer() = default;
};

class IFileSystemDescContainerVolume : public InterfaceBase {
 public:
  virtual void SetIsoVolumeName(const char* name) = 0;
  virtual void SetJolietVolumeName(const VORX_WCHAR* name) = 0;
  virtual void SetUDFVolumeName(const VORX_WCHAR* name) = 0;
  virtual const char* GetIsoVolumeName() = 0;
  virtual const VORX_WCHAR* GetJolietVolumeName() = 0;
  virtual const VORX_WCHAR* GetUDFVolumeName() = 0;

 protected:
  ~IFileSystemDescContainerVolume() = default;
};

class IFileSystemDescContainerUDFRev : public InterfaceBase {
 public:
  virtual void SetUDFRevision(int32_t revision) = 0;  // numbered as for an ISO track
 protected:
  ~IFileSystemDescContainerUDFRev() = default;
};

}  // namespace vorx::FileSystemContent
