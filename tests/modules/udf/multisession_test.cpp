/*
 * Writes UDF images in several sessions with the generator module and checks that a later session
 * shows the merged tree while the old data stays where it was. The fixture keeps a second
 * compilation beside the inherited one: Import mounts a.udf and fills that compilation from it, so
 * an image must have been written first. Generate then writes the continuation into the same
 * a.udf, in most cases at the block that Import answers. The results are read back through the UDF
 * driver and with outside tools.
 */
#include "contracts/file_system/entry_snapshots.h"
#include "contracts/module_names.h"
#include "tests/modules/mmc/driver_fixture.h"
#include "tests/modules/udf/udf_fixture.h"
#include "tests/support/udf_sessions.h"
#include "vorx/volume_extensions.h"

namespace vorx::test {
namespace {

class UdfMultisession : public UdfTest {
 protected:
  // Takes over the files as the engine's import does. Answers where the next session starts.
  uint32_t Import(const std::vector<std::string>& paths) {
    const Mounted disc(Image());
    uint64_t partition_start = 0;
    FindExtensionOf<IVorxFSVolumeExtUDF>(disc.volume())->GetPartitionStart(&partition_start);
    next.imported_udf_start = static_cast<uint32_t>(partition_start);
    for (const std::string& path : paths) {
      const auto entry = FindEntry(disc.volume(), path);
      MemoryItem& item = next.AddFile(path, "");
      // The item has no source to read from: its data is already on the disc, described by size
      // and start block alone.
      item.open = nullptr;
      item.kind = EntryKind::Imported;
      item.size = entry->GetSize();
      item.start_block = static_cast<uint32_t>(entry->GetLocation());
      for (int32_t i = 0; i < entry->GetExtensionCount(); ++i) {
        // Cloned because the item outlives `disc`, which is gone when this method returns.
        item.AddExtension(CloneFileSystemExtension(entry->GetExtension(i)));
      }
    }
    // The image's whole blocks and a gap of 150 behind them: an image of 1000 blocks answers 1150.
    return static_cast<uint32_t>(disc.access.bytes.size() / kBlock) + 150;
  }

  // Writes a copy for the tools that are not told a session start; a.udf itself stays as it is.
  void ShowToTools(uint32_t session_start) {
    temp.Write("shown.udf", ShowUdfSession(Image(), session_start));
  }

  MemoryCompilation next;
};

// "dropped" is not imported, so it must be missing from the merged tree and still be found through
// the first session.
TEST_F(UdfMultisession, LaterSessionKeepsTheBlocksOfOldFiles) {
  const std::string kept = RandomBytes(5000);
  compilation.AddFile("dropped", "old");
  compilation.AddFile("folder/kept", kept);
  const FileMap merged = {{"added", "new"}, {"folder/", ""}, {"folder/kept", kept}};
  WriteTree(temp, "in", merged);

  for (const auto& [revision, partition] :
       {std::pair{UdfRevision::V102, UdfPartitionType::Physical},
        {UdfRevision::V260, UdfPartitionType::Physical},
        {UdfRevision::V201, UdfPartitionType::Virtual}}) {
    SCOPED_TRACE(ToNumber(revision));
    // Rebuilt in place so that no item or setting of the previous round is left. The fixture still
    // destroys the member once at its end.
    std::destroy_at(&next);
    std::construct_at(&next);
    next.udf_revision = compilation.udf_revision = revision;
    next.udf_partition = compilation.udf_partition = partition;
    next.bridge = true;
    ASSERT_EQ(Generate(), "");
    const uint32_t start = Import({"folder/kept"});
    next.AddFile("added", "new");
    ASSERT_EQ(Generate(next, start), "");

    const std::string image = Image(), at = std::to_string(start);
    // Equal first and last positions mean that the random content was not written a second time.
    // If it were absent both would be npos, which the tree check below rules out.
    EXPECT_EQ(image.find(kept), image.rfind(kept));
    Mounted disc(image, kBlock, start);
    EXPECT_TRUE(disc.Tree() == merged);
    // Opens the same blocks from 0 instead of `start`, which leads to the first session.
    const MountedDriver earlier(kUdfImportModule, disc.access, 0);
    EXPECT_TRUE(earlier && FindEntry(*earlier.volume, "dropped"));

    EXPECT_TRUE(Mentions(Run("udfinfo --startblock=" + at + " a.udf"), {"numfiles=2\n"}));
    EXPECT_EQ(Run("isoinfo -J -T " + at + " -i a.udf -x /folder/kept | cmp - in/folder/kept"), "");
    ShowToTools(start);
    // The final rm runs only after a clean diff and leaves the next round an empty place for
    // "out".
    Run((partition == UdfPartitionType::Physical ? "7zz x -tudf -oout shown.udf"
                                                 : UdfClient("shown.udf") + " out") +
        " && diff -r in out && rm -r out");
    Run("rm a.udf");
  }
}

TEST_F(UdfMultisession, OverwritableDiscShowsItsLatestSessionAndKeepsTheFirst) {
  Rig recorder("dvd+rw-formatted:4096");
  // Burns only the blocks from `start` on, then replaces a.udf with what the drive reads back. The
  // later steps thus see the disc and not the generated file.
  const auto burn = [&](MemoryCompilation& source, uint32_t start) {
    ASSERT_EQ(Generate(source, start, recorder.operator->()), "");
    ASSERT_OK(recorder->SetPropertyPtr(DriveProperty::VirtualSessionStart, &start));
    const std::string image = Image();
    ASSERT_OK(recorder.Burn(image.substr(start * kBlock), kLeaveOpen));
    temp.Write("a.udf", recorder.drive.ReadBlocks(0, image.size() / kBlock));
  };
  const FileMap first = {{"dropped", "1"}, {"kept", "2"}}, second = {{"added", "3"}, {"kept", "2"}};
  AddTree(compilation, first);
  compilation.multisession = MultisessionType::Start;
  burn(compilation, 0);

  const Mounted before(Image());
  const auto* record = FindExtensionOf<IVorxFSExtVirtualMultisession>(*before.mount.driver);
  ASSERT_TRUE(record);
  std::string chunk(record->GetChunkSize(), 0);
  record->CopyChunk(chunk.data());
  next.multisession = MultisessionType::Continue;
  next.bridge = true;
  next.udf_revision = UdfRevision::V250;
  next.AddFile("added", "3");
  // Nothing has been imported into `next` yet, so continuing must be refused with this message.
  EXPECT_TRUE(Mentions(Generate(next, record->GetNextWritableBlock(), recorder.operator->()),
                       {"only from an imported UDF session"}));
  // The refused attempt had a.udf as its output, so the first session is put back before Import
  // reads it.
  temp.Write("a.udf", before.access.bytes);
  // The chunk's item belongs to `compilation`, which is already burnt. It is therefore not among
  // the files of `next`, and `second` does not list it.
  next.chunk = &compilation.AddFile("chunk", chunk);
  // The answer is not used: on this disc the session starts at the next writable block of the
  // record.
  Import({"kept"});
  burn(next, record->GetNextWritableBlock());

  WriteTree(temp, "in", second);
  Run(Libudfread() + " && diff -r in out");
  Mounted after(Image());
  EXPECT_EQ(after.Tree(), second);
  auto* sessions = FindExtensionOf<IVorxFSExtVirtualMultisession>(*after.mount.driver);
  ASSERT_EQ(sessions->GetSessionCount(), 2);
  for (int32_t index : {0, 1}) {
    ASSERT_EQ(sessions->SelectSession(index), FSResult::Ok);
    // Tree() reads mount.volume, so a volume taken after the selection has to replace the earlier
    // one.
    after.mount.volume.reset(after.mount.driver->GetVolume(0));
    EXPECT_EQ(after.Tree(), index == 0 ? first : second);
  }
}

TEST_F(UdfMultisession, EmbeddedSparseAndScatteredFilesSurviveAContinuation) {
  UnpackLinuxImage();
  FileMap expected = Mounted(Image()).Tree().value();
  // Import below takes only the four files outside the folder.
  std::erase_if(expected, [](const auto& file) { return file.first.starts_with("folder"); });
  const uint32_t start = Import({"a.bin", "embedded.txt", "link", "sparse.bin"});

  for (UdfRevision revision : {UdfRevision::V150, UdfRevision::V250}) {
    next.udf_revision = revision;
    // Sets the exact size: the first round lengthens the image by the gap, the second cuts off the
    // session that the first round appended.
    Run("truncate -s " + std::to_string(start * kBlock) + " a.udf");
    ASSERT_EQ(Generate(next, start), "");
    EXPECT_TRUE(Mounted(Image(), kBlock, start).Tree() == expected);
    ShowToTools(start);
    Run("rm -rf out && " + Libudfread("shown.udf"));
    EXPECT_TRUE(temp.Read("out/sparse.bin") == expected["sparse.bin"]);
  }
  next.bridge = true;
  EXPECT_TRUE(Mentions(Generate(next, start), {"\"/sparse.bin\" was imported in a form"}));
}

}  // namespace
}  // namespace vorx::test
