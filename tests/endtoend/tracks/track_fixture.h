// Builds tracks from folders and reads their images, through the public interface alone.
#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/library_fixture.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/text_assertions.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx::test {

// Shares one set of build options and one recorder between a test's calls. The records hold
// pointers into texts_, so the strings have to outlive the trees: TearDown frees the trees, and
// the strings go later, with the members.
class TrackTest : public LibraryTest {
 protected:
  using Track = VorxPtr<CVorxIsoTrack>;

  void SetUp() override {
    LibraryTest::SetUp();
    options_.device = OpenImageRecorder();
    ASSERT_NE(options_.device, nullptr) << Errors();
  }

  void TearDown() override {
    for (ISO_ITEM_RECORD* root : roots_) VorxFreeIsoItemTree(root);
    VorxCloseDevice(options_.device);
    LibraryTest::TearDown();
  }

  // Writes the tree into a folder and answers records for it, which the fixture frees.
  ISO_ITEM_RECORD* MakeRecords(const FileMap& tree, const std::string& folder = "in") {
    WriteTree(temp_, folder, tree);
    // The new entry starts as null and is filled through this reference, so TearDown sees each
    // record and an empty tree gives null.
    ISO_ITEM_RECORD*& root = roots_.emplace_back();
    std::map<std::string, ISO_ITEM_RECORD*> made;
    for (const auto& [path, content] : tree) {
      // siblings is the link that heads the current folder's list. For "a/b.txt" it starts at the
      // root, where "a" is linked, then moves to the firstChild of "a" for "b.txt".
      ISO_ITEM_RECORD** siblings = &root;
      for (size_t start = 0, end; start < path.size(); start = end + 1) {
        // Without a further slash, find gives npos and min cuts it to the path's length, which
        // ends the loop after this piece.
        end = std::min(path.find('/', start), path.size());
        // Keyed by the path so far, so "a/b" and "a/c" share one record for "a".
        ISO_ITEM_RECORD*& item = made[path.substr(0, end)];
        if (item == nullptr) {
          item = VorxCreateIsoItem();
          item->nameWide = Keep(FromUtf8(path.substr(start, end - start)));
          item->sourcePathWide = Keep(temp_.Path(folder + "/" + path.substr(0, end)));
          // A slash after the piece makes it a folder, so a key such as "d/" gives a folder
          // without children.
          item->isDirectory = end < path.size();
          // The new item goes in at the head, so siblings stand in the reverse order of their
          // creation.
          item->nextSibling = std::exchange(*siblings, item);
        }
        siblings = &item->firstChild;
      }
    }
    return root;
  }

  // Writes the track's image to "image", and checks it against the exact estimate.
  testing::AssertionResult MakeImage(CVorxIsoTrack* track) {
    uint64_t size = 0;
    const VorxPtr<VORX_READ_HANDLE> handle(VorxCreateFileSystemReadHandle(track, &options_, &size));
    if (!handle) return testing::AssertionFailure() << Errors();
    std::string image;
    std::vector<char> piece(50000);
    // Zero ends the loop, while a negative count counts as true and so reaches the check inside.
    while (const int64_t count = handle->Read(piece.data(), piece.size())) {
      if (count < 0) return testing::AssertionFailure() << Errors();
      image.append(piece.data(), static_cast<size_t>(count));
    }
    temp_.Write("image", image);
    EXPECT_EQ(image.size(), size);
    // The estimate is in blocks of 2048 bytes, widened before the multiplication so that it cannot
    // overflow 32 bits. A mismatch fails the test, although the result returned is still a
    // success.
    EXPECT_EQ(uint64_t{VorxEstimateTrackSize(track, VORX_ESTIMATE_EXACT, &options_)} * 2048, size);
    return testing::AssertionSuccess();
  }

  // Runs a command in the folder that holds "image".
  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(temp_.Host()) + " && " + command);
  }

  void ExtractWithXorriso() {
    // An earlier extraction is removed first, so no stale files mix in. Extracted folders can be
    // read-only, and without write permission their contents could not be deleted again.
    Run("rm -rf out && xorriso -osirrox on -indev image -extract / out && chmod -R u+w out");
  }

  const char16_t* Keep(std::u16string text) { return texts_.emplace_back(std::move(text)).c_str(); }

  const TempFolder temp_;
  TRACK_BUILD_OPTIONS options_{};

 private:
  std::list<ISO_ITEM_RECORD*> roots_;
  // A list never moves its elements, so the pointers that Keep handed out stay valid as more texts
  // are added.
  std::list<std::u16string> texts_;
};

}  // namespace vorx::test
