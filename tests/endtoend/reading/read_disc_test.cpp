#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

class ReadDiscTest : public testing::Test {
 protected:
  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(temp_.Host()) + " && " + command);
  }
  std::string PathOf(std::string_view name) const { return Quote(ToUtf8(temp_.Path(name))) + " "; }
  static ShellResult ReadDisc(const std::string& arguments) {
    return Shell(SimulatedDrive::Environment() + " " + Program("read_disc") + " " + arguments);
  }

  const TempFolder temp_;
};

TEST_F(ReadDiscTest, ExtractsAnImageAndListsADisc) {
  WriteTree(temp_, "in", SampleTree(150));
  Run("touch -d @1000000000 in/README && xorriso -as mkisofs -quiet -J -R -o image in");
  const ShellResult extracted = ReadDisc(PathOf("image") + PathOf("out"));
  ASSERT_TRUE(extracted.ok()) << extracted.output;
  EXPECT_EQ(Run("diff -r in out && stat -c %Y out/README"), "1000000000\n");

  SimulatedDrive drive("cd-rom", temp_.Read("image"));
  const ShellResult listed = ReadDisc("E:");
  EXPECT_TRUE(listed.ok());
  EXPECT_TRUE(
      Mentions(listed.output, {"12 2001-09-0", " Größe/日本語 файл.tar.gz", " empty folder/"}));

  drive.TakeOut();
  const ShellResult empty = ReadDisc("E:");
  EXPECT_FALSE(empty.ok());
  EXPECT_TRUE(Mentions(empty.output, {"E: holds no disc"})) << empty.output;
}

#ifndef _WIN32  // Windows refuses the names that only the Rock Ridge tree keeps
// Joliet cuts names at 64 characters and refuses some that POSIX allows; a bridge's UDF tree has
// the same names.
TEST_F(ReadDiscTest, ChoosesTheVolumeThatKeepsTheNamesWhole) {
  WriteTree(temp_, "in", {{std::string(100, 'L'), "1"}, {"a:b", "2"}, {"folder/c*d", "3"}});
  Run("genisoimage -quiet -R -J -udf -o genisoimage.iso in");
  MustRun(Program("burn_folder") + " --fs bridge " + PathOf("in") + PathOf("bridge.iso"));
  for (const char* image : {"genisoimage.iso", "bridge.iso"}) {
    SCOPED_TRACE(image);
    const ShellResult extracted = ReadDisc(PathOf(image) + PathOf(image + std::string(".out")));
    ASSERT_TRUE(extracted.ok()) << extracted.output;
    Run("diff -r in " + std::string(image) + ".out");
  }
}
#endif

TEST_F(ReadDiscTest, NeverWritesOutsideTheFolder) {
  const FileMap hostile = {
      {"AAAAAAAAAAAA", "../escaped.1"}, {"BBBBBBBBBBBB", "..\\escaped.2"}, {"QZ", ".."}};
  WriteTree(temp_, "in",
            {{"AAAAAAAAAAAA", "a"},
             {"BBBBBBBBBBBB", "b"},
             {"QZ/escaped.3", "c"},
             {"file", "d"},
             {"folder/escaped.4", "e"},
             {"harmless", "f"}});
  Run("ln -s .. in/link && xorriso -as mkisofs -quiet -R -o image in");
  std::string image = temp_.Read("image");
  for (const auto& [name, forged] : hostile) image.replace(image.rfind(name), name.size(), forged);
  temp_.Write("image", image);
  Run("mkdir -p top/out && echo old > top/victim && ln -s ../victim top/out/file && ln -s .. "
      "top/out/folder");

  EXPECT_EQ(ReadDisc(PathOf("image") + PathOf("top/out")).exit_code, 1);
  EXPECT_EQ(Run("ls top && cat top/victim top/out/harmless && ! test -e top/out/link"),
            "out\nvictim\nold\nf");
}

TEST_F(ReadDiscTest, FailsOnATruncatedImageAndLeavesNoPartOfAFile) {
  temp_.Write("in/large", RandomBytes(1 << 20));
  Run("genisoimage -quiet -R -no-pad -o image in && truncate -s -300000 image");
  const ShellResult result = ReadDisc(PathOf("image") + PathOf("out"));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(Mentions(result.output, {"out/large"}));
  EXPECT_EQ(Run("ls out"), "");
  EXPECT_EQ(ReadDisc(PathOf("missing")).exit_code, 1);
}

}  // namespace
}  // namespace vorx::test
