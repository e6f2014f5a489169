#pragma once

#include <gtest/gtest.h>

#include "contracts/module_names.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/test_block_access.h"
#include "tests/support/text_assertions.h"
#include "tests/support/volume_reader.h"

namespace vorx::test {

inline constexpr uint32_t kBlock = 2048;

// An image under the driver.
struct Mounted {
  explicit Mounted(std::string image, uint32_t block_size = kBlock, uint32_t track_start = 0)
      : access(std::move(image), block_size),
        mount(kUdfDriverModule, Split(access, track_start), track_start > 0) {}

  IVorxFileSystemVolume& volume() const { return *mount.volume; }
  // Nothing when there is no volume, or something on it cannot be read.
  std::optional<FileMap> Tree() const { return mount ? ReadTree(volume()) : std::nullopt; }

  MemoryBlockAccess access;
  MountedDriver mount;

 private:
  static MemoryBlockAccess& Split(MemoryBlockAccess& access, uint32_t block) {
    if (block > 0) access.SplitAt(block);
    return access;
  }
};

class UdfTest : public testing::Test {
 protected:
  UdfTest() { compilation.longest_name = 254; }

  std::string Generate(uint32_t session_start = 0) { return Generate(compilation, session_start); }
  std::string Generate(MemoryCompilation& source, uint32_t session_start,
                       CDRDriver* recorder = nullptr) {
    return test::Generate(kUdfGeneratorModule, source, temp.Path("a.udf"), session_start, recorder);
  }
  std::string Image() { return temp.Read("a.udf"); }
  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(temp.Host()) + " && " + command);
  }
  // A file beside the tests, as a word for Run().
  static std::string Fixture(const std::string& name) {
    return Quote(HostSourcePath("tests/modules/udf/" + name));
  }
  static std::string Libudfread(const std::string& image = "a.udf") {
    return "python3 " + Fixture("udfread_extract.py") + " " + image + " out";
  }
  // Reads every kind of partition, but shows names beyond ASCII in a form of its own. " --list"
  // after it prints the sizes and names of the root's entries instead.
  static std::string UdfClient(const std::string& image = "a.udf") {
    return "python3 " + Fixture("udfclient_extract.py") + " " + image;
  }
  // Made with "mkudffs -m dvdrw -r 2.01" and filled by the UDF driver of Linux 6.1, which embeds
  // small files, leaves holes, and continues long lists of extents.
  void UnpackLinuxImage() { Run("gunzip < " + Fixture("written_by_linux.udf.gz") + " > a.udf"); }

  TempFolder temp;
  MemoryCompilation compilation;
};

}  // namespace vorx::test
