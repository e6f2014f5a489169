// A DVD-Video made by an authoring tool, and a container that describes it for burn-at-once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/text/text.h"
#include "tests/support/authored_dvd.h"
#include "tests/support/dvd_video_judge.h"
#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "vorx/file_system_content.h"

namespace vorx::test {

// Fields of the information files that hold addresses.
inline constexpr uint32_t kLastSector = 0x0C;  // of the set, its BUP included
// The offsets 0xC0 and 0xC4 each have two names, since they mean different fields in the VMG's
// information file and in that of a title set. The constant must match the file that is read.
inline constexpr uint32_t kVmgmVobsStart = 0xC0;
inline constexpr uint32_t kTitleTablePointer = 0xC4;
inline constexpr uint32_t kVtsmVobsStart = 0xC0;
inline constexpr uint32_t kTitleVobsStart = 0xC4;

// Reads the most significant byte first: 00 00 01 02 gives 258. The cast to uint8_t keeps bytes
// from 0x80 up from being sign-extended, and at() throws if the string ends too early.
inline uint32_t Get32(const std::string& bytes, uint32_t at) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}
// Writes in the order that Get32 reads, with shifts of 24, 16, 8 and 0. It overwrites bytes in
// place and never makes the string longer.
inline void Put32(std::string& bytes, uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (24 - 8 * i));
}
// A started sector counts as a whole one: 2048 bytes give 1, 2049 give 2, and an empty string
// gives 0.
inline uint32_t Sectors(const std::string& bytes) {
  return static_cast<uint32_t>((bytes.size() + 2047) / 2048);
}
// The integer division drops the remainder before the multiplication, so 16 stays 16, 17 becomes
// 32 and 0 stays 0.
inline uint32_t RoundUp16(uint32_t blocks) { return (blocks + 15) / 16 * 16; }

// Gives each test its own copy of the DVD and an empty container. The test fills the container
// with AddVideoTs and AddDataFile, then opens a handle with CreateHandle, whose callbacks collect
// log lines and phases here.
class BurnAtOnceTest : public LibraryTest {
 protected:
  using Container = FileSystemContent::IFileSystemDescContainer;

  void SetUp() override {
    LibraryTest::SetUp();
    // Works on a copy, so a test can change the files without altering the authored DVD itself.
    MustRun("cp -r " + Quote(AuthoredDvd().Host("dvd")) + " " + At("dvd"));
    container_ = static_cast<Container*>(VorxCreateFileSystemContainer());
    on_dialog_ = [this](int32_t request, intptr_t data, intptr_t size) -> int32_t {
      if (request != VORX_DIALOG_IMAGE_FILE_NAME) return VORX_ANSWER_DEFAULT;
      CopyText({reinterpret_cast<char16_t*>(data), static_cast<size_t>(size)},
               folder_.Path("bao.iso"));
      return VORX_ANSWER_YES;
    };
  }
  // Goes backwards through SetUp: the container is released before the base class takes down its
  // part.
  void TearDown() override {
    container_->Release();
    LibraryTest::TearDown();
  }

  // The path is quoted for use in a shell command; calls that open files need the plain path from
  // folder_.
  std::string At(std::string_view name) const { return Quote(folder_.Host(name)); }
  std::string Source(const std::string& name) const { return folder_.Read("dvd/VIDEO_TS/" + name); }

  // The video files with the sizes that they will have, and no source: the caller delivers them.
  void AddVideoTs() {
    FileSystemContent::IDirectoryContainer* video_ts =
        container_->GetRootContainer()->AddDirectory(u"VIDEO_TS", 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Host("dvd/VIDEO_TS"))) {
      const std::u16string name = FromUtf8(entry.path().filename().string());
      ASSERT_NE(video_ts->AddProducedFile(name.c_str(), nullptr, entry.file_size(), 0, 0), nullptr);
    }
  }

  // A file on disk at that path of the disc; the folders are made as needed.
  void AddDataFile(const std::string& path, const std::string& content) {
    const std::u16string source = folder_.Write("data/" + path, content);
    FileSystemContent::IDirectoryContainer* folder = container_->GetRootContainer();
    const std::filesystem::path parts(path);
    // For "a/b/c.bin" this visits a and then b. A bare file name has an empty parent path, so the
    // file goes into the root.
    for (const auto& part : parts.parent_path()) {
      const std::u16string name = FromUtf8(part.string());
      // Looks for the folder first, so that two files with the same parent share one entry.
      FileSystemContent::IDirectoryContainer* next = folder->FindDirectory(name.c_str());
      folder = next ? next : folder->AddDirectory(name.c_str(), 0);
    }
    const std::u16string leaf = FromUtf8(parts.filename().string());
    ASSERT_NE(folder->AddExistingFile(leaf.c_str(), source.c_str(), 0, 0), nullptr);
  }

  // The returned record points into buffer_folder_, which is a member so that the text outlives
  // this call. Calling this again assigns the string anew, so an earlier record should not be used
  // after that.
  VORX_BURN_AT_ONCE Parameters() {
    buffer_folder_ = folder_.Host("buffers");
    std::filesystem::create_directories(buffer_folder_);
    return {.buffer_folder = buffer_folder_.c_str(), .container = container_};
  }

  // Without a device the handle is made for the image recorder, and the dialog callback from SetUp
  // names the image bao.iso.
  int32_t CreateHandle(VORX_BAO_HANDLE* handle, VORX_DEVICE_HANDLE device = nullptr) {
    const VORX_BURN_AT_ONCE parameters = Parameters();
    return VorxBAOCreateHandle(device ? device : OpenImageRecorder(), &parameters, 0, 0, &progress_,
                               handle);
  }

  bool Reported(int32_t phase) const { return std::ranges::count(phases_, phase) > 0; }

  const TempFolder folder_;
  Container* container_ = nullptr;
  std::string buffer_folder_;
  std::vector<int32_t> phases_;
  std::string log_;
  // A test sets this to make is_aborted answer yes from the next question on.
  bool abort_ = false;
  // The callbacks are plain function pointers and cannot capture anything, so user_data carries
  // the fixture to them.
  const VORX_PROGRESS progress_ = {
      .is_aborted = [](void* self) -> VORX_BOOL { return Of(self).abort_; },
      .on_log_line = [](void* self, int32_t,
                        const VORX_WCHAR* text) { Of(self).log_ += ToUtf8(text) + "\n"; },
      .user_data = this,
      .on_phase = [](void* self, int32_t phase, void*) { Of(self).phases_.push_back(phase); }};

 private:
  // The pointer must be the user_data of progress_, which was stored as a BurnAtOnceTest pointer;
  // the cast back is valid for that type only.
  static BurnAtOnceTest& Of(void* self) { return *static_cast<BurnAtOnceTest*>(self); }
};

}  // namespace vorx::test
