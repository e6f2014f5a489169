// What is asked of the example program arrives on the disc.
#include "tests/endtoend/file_systems/burn_folder_fixture.h"

namespace vorx::test {
namespace {

// Burns folders with chosen UDF revisions and partition types, then checks the volume's properties
// with udfinfo and its files by unpacking them and comparing them with the source. ExpectVolume
// does both, and picks the reader by partition type: 7-Zip for physical partitions, the Python
// client for the others. Bridge discs are unpacked a second time through ISO 9660.
constexpr char kThroughUdf[] = "7zz x -tudf -oout disc.iso";
constexpr char kThroughIso9660[] = "xorriso -osirrox on -indev disc.iso -extract / out";

// The only outside reader at hand of virtual and sparable partitions. It shows names beyond ASCII
// in a form of its own, so the folder of such names is left out.
std::string ThroughUdfClient() {
  return "python3 " + Quote(HostSourcePath("tests/modules/udf/udfclient_extract.py")) +
         " disc.iso out";
}

class UdfBurn : public BurnFolderTest {
 protected:
  static std::string Options(const std::string& revision, const std::string& partition) {
    return " --udf-revision " + revision + " --udf-partition " + partition;
  }

  // The label is the name of the burnt folder, "in". The marks of the special partitions are
  // checked in both directions: for "sparable", "type=STABLE" must be there and "vatblock=" must
  // not.
  void ExpectVolume(const std::string& revision, const std::string& partition) {
    const std::string info = Run("udfinfo disc.iso");
    EXPECT_FALSE(Mentions(info, {"udfinfo:"})) << info;  // how its warnings begin
    EXPECT_TRUE(Mentions(info, {"label=in\n", "integrity=closed", "udfwriterev=" + revision}));
    EXPECT_EQ(info.find("vatblock=") != info.npos, partition == "virtual");
    EXPECT_EQ(info.find("type=STABLE") != info.npos, partition == "sparable");
    if (partition == "physical") return ExpectTree(kThroughUdf);
    ExpectTree(ThroughUdfClient(), "-x 'Gr*'");
  }
};

TEST_F(UdfBurn, EveryRevisionAndPartitionTypeArrives) {
  WriteTree(temp_, "in", SampleTree(254));
  const std::string cases[][3] = {
      {kImageRecorder, "1.02", "physical"}, {"cd-r", "1.50", "virtual"},
      {kImageRecorder, "2.00", "sparable"}, {kImageRecorder, "2.01", "virtual"},
      {"bd-re:4096", "2.50", "sparable"},   {"bd-r", "2.60", "physical"}};
  for (const auto& [medium, revision, partition] : cases) {
    SCOPED_TRACE(medium + " " + revision + " " + partition);
    ASSERT_TRUE(Burned(medium, "--verify --fs udf" + Options(revision, partition)));
    ExpectVolume(revision, partition);
    // Shell does not change to the test's folder as Run does, so the image needs its full path.
    EXPECT_FALSE(Shell("isoinfo -d -i " + At("disc.iso")).ok()) << "there is no ISO 9660";
  }
}

// Without a revision, a bridge gets UDF 1.02. ExpectTree empties "out" each time, so neither file
// system can pass with the files that the other left there.
TEST_F(UdfBurn, ABridgeHoldsTheTreeInBothFileSystems) {
  WriteTree(temp_, "in", SampleTree(64));
  ASSERT_TRUE(Burned(kImageRecorder, "--fs bridge"));
  ExpectVolume("1.02", "physical");
  ExpectTree(kThroughIso9660);

  const ShellResult result = Burn("dvd+r", "--verify --fs bridge --udf-revision 2.50");
  EXPECT_FALSE(Mentions(result.output, {"Older systems"})) << "ISO 9660 is there for them";
  ExpectVolume("2.50", "physical");
  ExpectTree(kThroughIso9660);
}

TEST_F(UdfBurn, UnsuitableSettingsAreRefusedOrWarnedOf) {
  temp_.Write("in/file", "content");
  const std::string kNeeds150 = "A virtual or sparable UDF partition needs UDF 1.50 or later.";
  // The options continue "--fs ", so each begins with a file system. A refusal must leave the
  // result empty or absent; a warning must appear in the output and still let the burn succeed.
  const struct {
    std::string medium, options, text;
    bool burned;
  } cases[] = {
      {kImageRecorder, "udf" + Options("1.02", "sparable"), kNeeds150, false},
      // Without a revision, the lowest that has such a partition.
      {"dvd+rw:4096", "bridge --udf-partition virtual", "this one is rewritable", true},
      {kImageRecorder, "udf --udf-revision 2.60", "Older systems cannot read", true},
      {"dvd+rw:4096", "udf" + Options("2.01", "virtual"), "this one is rewritable", true},
  };
  for (const auto& [medium, options, text, burned] : cases) {
    SCOPED_TRACE(medium + " " + options);
    const ShellResult result = Burn(medium, "--fs " + options);
    EXPECT_EQ(result.ok(), burned);
    EXPECT_TRUE(Mentions(result.output, {text}));
    EXPECT_EQ(Shell("test -s " + At("disc.iso")).ok(), burned);
  }
}

}  // namespace
}  // namespace vorx::test
