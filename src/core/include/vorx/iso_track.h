// The interfaces through which the engine reads a data track. VorxCreateIsoTrackEx makes an
// implementation over ISO_ITEM_RECORDs; an application may supply its own, to describe the tree
// from its own data or to feed files that exist nowhere on disk.
//
// The order of the operations is binary interface (see object.h). All are called on the thread that
// handed the track over, except that content may be read on a worker thread.
#pragma once

#include "vorx/file_system.h"
#include "vorx/iso.h"
#include "vorx/object.h"

struct CVorxIsoEntry;

// What GetSize() answers for a folder.
inline constexpr uint64_t VORX_ISO_FOLDER_SIZE = UINT64_MAX;

// Supplies the bytes of a file, once, from start to end.
struct CVorxIsoDataCallback {
  virtual void* Destroy(uint32_t flags) = 0;
  // Answers how many of the `count` bytes it has delivered.
  virtual uint32_t Transfer(void* buffer, uint32_t count) = 0;
  virtual VORX_BOOL IsAtEnd() = 0;
  // Asked after a short transfer.
  virtual VORX_BOOL HasFailed() = 0;

 protected:
  ~CVorxIsoDataCallback() = default;
};

// Where a file's content comes from. The engine keeps it after the entry is gone.
struct CVorxIsoHandle {
  virtual void* Destroy(uint32_t flags) = 0;
  // The caller owns the answer.
  virtual CVorxIsoHandle* Clone() = 0;
  // Copies the source file's path, cut to `capacity` characters with its terminator, and answers
  // its full length: 0 when the content is not a file.
  virtual int32_t GetFileName(VORX_WCHAR* buffer, int32_t capacity) = 0;
  // Asked when there is no file name. The caller owns the answer.
  virtual CVorxIsoDataCallback* CreateDataCallback() { return nullptr; }

 protected:
  ~CVorxIsoHandle() = default;
};

// A walk over the entries of a folder.
struct CVorxIsoIterator {
  virtual void* Destroy(uint32_t flags) = 0;
  // Null at the end. The iterator owns the entry, which is used only until Next().
  virtual CVorxIsoEntry* GetCurrent() = 0;
  // The answer is null at the end and is not otherwise looked at.
  virtual void* Next() = 0;

 protected:
  ~CVorxIsoIterator() = default;
};

// The file-system extensions of an entry, such as its POSIX attributes. It owns them.
struct CImportInfo {
  // Takes the extension out without destroying it.
  virtual void RemoveExtension(vorx::IVorxFileSystemExtension* extension) = 0;
  virtual int32_t GetExtensionCount() = 0;
  // Both answer null when there is none.
  virtual vorx::IVorxFileSystemExtension* GetExtension(int32_t index) = 0;
  virtual vorx::IVorxFileSystemExtension* FindExtension(vorx::VorxFSExtensionsType type) = 0;
  virtual void* Destroy(uint32_t flags) = 0;

 protected:
  ~CImportInfo() = default;
};

// El Torito options; see VorxIsoTrackSetBootOptions.
struct CBootInfo {
  virtual void* Destroy(uint32_t flags) = 0;
  virtual uint32_t GetEmulation() = 0;
  virtual uint32_t GetPlatform() = 0;
  virtual const VORX_WCHAR* GetIdText() = 0;
  virtual const VORX_WCHAR* GetImagePath() = 0;
  virtual uint16_t GetSectorCount() = 0;
  virtual uint16_t GetLoadSegment() = 0;
  virtual uint32_t Reserved7() { return 0; }
  virtual uint32_t Reserved8() { return 0; }
  virtual uint32_t Reserved9() { return 0; }
  virtual uint32_t Reserved10() { return 0; }
  virtual uint32_t Reserved11() { return 0; }

 protected:
  ~CBootInfo() = default;
};

// A file or folder as callers of interface versions before 5.5.0.0 know it. Each later layout only
// appends operations.
struct CVorxIsoEntry5039 {
  virtual void* Destroy(uint32_t flags) = 0;
  // Over a folder's entries; null for a file. The caller owns the answer.
  virtual CVorxIsoIterator* CreateIterator() = 0;
  // Valid until the next call.
  virtual const VORX_WCHAR* GetName() = 0;
  // In bytes, or VORX_ISO_FOLDER_SIZE.
  virtual uint64_t GetSize() = 0;
  // The caller owns the answer.
  virtual CVorxIsoHandle* CreateHandle() = 0;
  // For a file whose data lies in an earlier session.
  virtual uint32_t GetImportedStartBlock() { return 0; }
  virtual VORX_BOOL IsImported() { return 0; }
  // Answers whether it has filled `time`; otherwise the entry gets the current time.
  virtual VORX_BOOL GetEntryTime(VORX_CALENDAR_TIME* /*time*/) { return 0; }

 protected:
  ~CVorxIsoEntry5039() = default;
};

// The same before 5.5.9.15.
struct CVorxIsoEntry55915 : CVorxIsoEntry5039 {
  // Stays the entry's.
  virtual CImportInfo* GetImportInfo() { return nullptr; }
  // Files are written in ascending `fileOrder`. `listOrder` is kept with the entry but orders no
  // folder: ISO 9660 and Joliet list a folder's entries by name, and UDF gives only the files of a
  // DVD-Video an order of their own. Asked of callers from 5.5.4.4 on.
  virtual void GetItemValues(int32_t* fileOrder, int32_t* listOrder) {
    *fileOrder = 0;
    *listOrder = 0;
  }
  // Tracks only: over the root folder of the second tree.
  virtual CVorxIsoIterator* CreateSecondIterator() { return nullptr; }
  // For the application's own use.
  virtual intptr_t GetItemTag() { return 0; }
  // When not null, the name to use instead of GetName()'s.
  virtual const VORX_WCHAR* GetWideName() { return nullptr; }

 protected:
  ~CVorxIsoEntry55915() = default;
};

// A file or folder.
struct CVorxIsoEntry : CVorxIsoEntry55915 {
  // This object as the named class, or null.
  virtual void* QueryByName(const char* /*className*/) { return nullptr; }
  // Tracks only: VORX_UDF_REVISION_* and VORX_UDF_PARTITION_*.
  virtual uint32_t GetUDFRevision() { return VORX_UDF_REVISION_AUTOMATIC; }
  virtual uint32_t GetUDFPartitionType() { return VORX_UDF_PARTITION_AUTOMATIC; }
  virtual uint32_t Reserved16() { return 0; }
  virtual uint32_t Reserved17() { return 0; }
  virtual uint32_t Reserved18() { return 0; }
  virtual uint32_t Reserved19() { return 0; }
  virtual uint32_t Reserved20() { return 0; }

 protected:
  ~CVorxIsoEntry() = default;
};

// The flags that a track's five switches stand for.
template <typename Track>
uint32_t VorxFlagsFromSwitches(Track& track) {
  uint32_t flags = 0;
  if (track.UsesJoliet()) flags |= VORX_ISO_JOLIET;
  if (track.UsesMode2()) flags |= VORX_ISO_MODE2;
  if (track.UsesRockRidge()) flags |= VORX_ISO_ROCK_RIDGE;
  if (track.UsesIso9660()) flags |= VORX_ISO_ISO9660;
  if (track.UsesUDF()) flags |= VORX_ISO_UDF;
  return flags;
}

// What a track adds to the entry that is its root folder, from 5.5.0.0 on. Its name is the volume
// label.
template <typename Entry>
struct VorxIsoTrackBase : Entry {
  uint64_t GetSize() override { return VORX_ISO_FOLDER_SIZE; }
  CVorxIsoHandle* CreateHandle() override { return nullptr; }

  virtual VORX_BOOL UsesJoliet() { return 1; }
  virtual VORX_BOOL UsesMode2() { return 0; }
  virtual VORX_BOOL UsesRockRidge() { return 0; }
  virtual VORX_BOOL UsesIso9660() { return 1; }
  virtual VORX_BOOL UsesUDF() { return 0; }
  // VORX_ISO_* flags. Callers before 5.5.1.2 are asked the five switches instead.
  virtual uint32_t GetFlags() { return VorxFlagsFromSwitches(*this); }
  virtual VORX_BOOL HasSecondTree() { return 0; }
};

// A data track. Implement Destroy(), CreateIterator() and GetName(); the rest is optional.
struct CVorxIsoTrack : VorxIsoTrackBase<CVorxIsoEntry> {
  // Null unless the disc is to boot. Stays the track's.
  virtual CBootInfo* GetBootInfo() { return nullptr; }
  // The texts stay the track's and are valid until the next call; null keeps the engine's own.
  // Answers the last of them.
  virtual const char* GetVolumeTexts(const char** system, const char** volumeSet,
                                     const char** publisher, const char** preparer,
                                     const char** application, const char** copyrightFile,
                                     const char** abstractFile, const char** bibliographicFile) {
    *system = *volumeSet = *publisher = *preparer = *application = nullptr;
    return *copyrightFile = *abstractFile = *bibliographicFile = nullptr;
  }

 protected:
  ~CVorxIsoTrack() = default;
};

// The tracks of older callers. The library's functions take and answer these in place of a
// CVorxIsoTrack, according to the version given to VorxSetExpectedAPIVersionEx.
struct CVorxIsoTrack55915 : VorxIsoTrackBase<CVorxIsoEntry55915> {
 protected:
  ~CVorxIsoTrack55915() = default;
};

struct CVorxIsoTrack5039 : CVorxIsoEntry5039 {
  uint64_t GetSize() override { return VORX_ISO_FOLDER_SIZE; }
  CVorxIsoHandle* CreateHandle() override { return nullptr; }

  virtual VORX_BOOL UsesJoliet() { return 1; }
  virtual VORX_BOOL UsesMode2() { return 0; }

 protected:
  ~CVorxIsoTrack5039() = default;
};
