/*
 * Drives a file system driver through its interfaces over a fuzzed image. ExerciseDriver creates
 * the driver, tries its sessions, and passes each volume to Exercise, which first walks and reads
 * the tree and then changes the first few entries found. Most results are ignored on purpose,
 * since a refusal is as good an answer as success. The caps on entries, changes and piece size
 * bound the work for one input.
 */
#include "tests/fuzz/driver_harness.h"

#include <deque>

#include "contracts/file_system/volume_snapshots.h"
#include "modules/fsdriver/driver.h"
#include "tests/fuzz/sparse_image.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using Entry = VorxPtr<IVorxFileSystemEntry>;

// A small image can describe a very large tree, and walking all of it proves nothing.
constexpr size_t kMostEntries = 200;
constexpr size_t kMostChanges = 6;
constexpr int64_t kPieceSize = 5000;

void ReadBothEnds(IVorxFileSystemEntry& file) {
  IVorxFileSystemFileHandle* opened = nullptr;
  if (file.OpenFile(&opened) != FSResult::Ok) return;
  const VorxPtr<IVorxFileSystemFileHandle> handle(opened);
  std::vector<uint8_t> buffer(kPieceSize);
  handle->Read(buffer.data(), buffer.size());
  // Starts 2500 bytes before the end and asks for 5000, so the read runs over the end of the file.
  handle->Seek(-kPieceSize / 2, FSSeekOrigin::End);
  handle->Read(buffer.data(), buffer.size());
}

void Inspect(IVorxFileSystemEntry& entry) {
  VorxFSTime time;
  entry.GetModificationTime(&time);
  entry.GetCreationTime(&time);
  entry.GetAccessTime(&time);
  for (int32_t i = 0; i < entry.GetExtensionCount(); ++i) {
    CloneFileSystemExtension(entry.GetExtension(i));
  }
  ReadBothEnds(entry);
}

// Walks breadth first: the deque is both the queue of entries still to visit and the result, with
// the root at index 0.
std::deque<Entry> Walk(Entry root) {
  std::deque<Entry> entries;
  entries.push_back(std::move(root));
  for (size_t next = 0; next < entries.size(); ++next) {
    // This reference survives the emplace_back below, because a deque does not move its elements
    // when it grows at an end. A vector would.
    IVorxFileSystemEntry& entry = *entries[next];
    Inspect(entry);
    IVorxFileSystemEntry* child = nullptr;
    for (entry.GetFirstChild(&child); child && entries.size() < kMostEntries;) {
      // Keeps a clone, since GetNextChild replaces `child` itself.
      entries.emplace_back(child->Clone());
      entry.GetNextChild(&child);
    }
    // `child` is still set only if the limit stopped the loop, and then the listing has to be
    // ended by hand.
    if (child) entry.EndChildren(&child);
  }
  return entries;
}

void Append(IVorxFSExtWrite& file) {
  IVorxFSFileWriter* opened = nullptr;
  if (file.OpenForWriting(&opened) != FSResult::Ok) return;
  const VorxPtr<IVorxFSFileWriter> writer(opened);
  const std::vector<uint8_t> data(kPieceSize, 'x');
  writer->Seek(0, FSSeekOrigin::End);
  writer->Write(data.data(), data.size());
}

void Change(IVorxFileSystemEntry& entry, IVorxFSExtWrite& root, IVorxFSEntryTemplate* attributes) {
  auto* write = FindExtensionOf<IVorxFSExtWrite>(entry);
  if (!write) return;
  IVorxFileSystemEntry* made = nullptr;
  write->CreateDirectoryEntry(u"a folder with a long name", attributes, &made);
  const Entry folder(made);
  Append(*write);
  write->Rename(u"another name.txt");
  if (auto* move = FindExtensionOf<IVorxFSExtMove>(entry)) move->MoveTo(&root, u"MOVED");
  // Comes last, because the other changes need the entry to exist.
  write->Delete();
}

size_t Exercise(IVorxFileSystemVolume& volume) {
  for (int32_t i = 0; i < volume.GetExtensionCount(); ++i)
    CloneVolumeExtension(volume.GetExtension(i));
  Entry root(volume.GetRootEntry());
  if (!root) return 0;
  // Fetched before `root` is moved from. The entry itself lives on in `entries`, so the pointer
  // stays good for the moves.
  auto* root_write = FindExtensionOf<IVorxFSExtWrite>(*root);
  const std::deque<Entry> entries = Walk(std::move(root));
  if (const VorxPtr<IVorxFSVolumeExtEntryTemplates> templates{
          FindExtensionOf<IVorxFSVolumeExtEntryTemplates>(volume)}) {
    const VorxPtr<IVorxFSEntryTemplate> attributes(templates->CreateTemplate(0));
    // The root comes first, so it too is renamed, moved into itself and deleted.
    for (size_t i = 0; i < std::min(entries.size(), kMostChanges); ++i) {
      Change(*entries[i], *root_write, attributes.get());
    }
  }
  // Leaves out the root.
  return entries.size() - 1;
}

}  // namespace

int ExerciseDriver(ByteView input, fsdriver::VolumeFinder find_volumes) {
  // Declared before the driver, so it is destroyed after it.
  SparseImage image(input);
  const VorxPtr<IVorxMediumDriver> driver = fsdriver::CreateDriver(image, 0, find_volumes);
  if (auto* sessions = driver ? FindExtensionOf<IVorxFSExtVirtualMultisession>(*driver) : nullptr) {
    VorxVirtualSessionInfo info;
    sessions->GetSessionInfo(0, &info);
    // The temporary buffer lives until the end of this statement, which covers the call.
    sessions->CopyChunk(std::vector<uint8_t>(sessions->GetChunkSize()).data());
    sessions->SelectSession(0);
  }
  size_t entries = 0;
  for (int32_t i = 0; driver && i < driver->GetVolumeCount(); ++i) {
    const VorxPtr<IVorxFileSystemVolume> volume(driver->GetVolume(i));
    entries += Exercise(*volume);
  }
  return static_cast<int>(entries);
}

}  // namespace vorx::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The count is dropped, as libFuzzer gives return values other than 0 a meaning of their own.
  vorx::test::ExerciseDriver({data, size}, vorx::test::kFuzzedFormat);
  return 0;
}
