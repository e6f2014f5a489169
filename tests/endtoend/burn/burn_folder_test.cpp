// The example program, judged by tools that know nothing of the engine.
#include <gtest/gtest.h>

#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// Runs the example program through the shell in a temporary folder of the test's own, then lets
// other readers unpack the result and compares it with the source tree. The helpers return pieces
// of shell commands, which the tests join with redirections, variables and signals.
class BurnFolder : public testing::Test {
 protected:
  // The result is already quoted for the shell, so it must not be quoted again. More can be joined
  // on behind it, as in At("") + "/$'tr\\xe9e'".
  std::string At(std::string_view name) const { return Quote(folder_.Host(name)); }

  // The command begins with variable assignments. A test can put another, such as TZ, before it,
  // but a tool that starts a program needs env in between. XDG_DATA_HOME leads into the temporary
  // folder, so data kept there does not outlast the test.
  std::string Command(const std::string& arguments) const {
    return "XDG_DATA_HOME=" + At("") + " " + SimulatedDrive::Environment() + " " +
           Program("burn_folder") + " " + arguments;
  }

  // `extract` unpacks into the current folder.
  void ExpectTree(const std::string& extract, const std::string& tree) const {
    // The folder is made anew, so nothing from an earlier extraction can hide a missing file. The
    // chmod gives write permission back to unpacked folders, without which the next rm could not
    // empty them. The comparison covers names and contents but not times, for which tests look
    // into the folder afterwards.
    MustRun("rm -rf " + At("out") + " && mkdir " + At("out") + " && cd " + At("out") + " && " +
            extract + " && chmod -R u+rwX . && diff -r . " + At(tree));
  }

  // Found while a new image is written beside its target.
  std::string FindDrafts() const { return "find " + At("") + " -name '*.tmp'"; }
  // Succeeds once a draft has bytes in it: find counts an empty file as size 0, which +0 leaves
  // out.
  std::string WritingAside() const { return "test -n \"$(" + FindDrafts() + " -size +0)\""; }

  // The image must come quoted. It unpacks into the current folder, as ExpectTree wants.
  static std::string Xorriso(const std::string& image) {
    return "xorriso -osirrox on -indev " + image + " -extract / .";
  }

  const TempFolder folder_;
};

TEST_F(BurnFolder, ATreeComesBackIdentical) {
  // Two names of 150 characters and a slash make 301, so the source's path is longer than a single
  // name may be. The tree is written under a short name first and then moved there. The long names
  // belong to the path of the source and not to the image.
  const std::string tree = std::string(150, 'a') + "/" + std::string(150, 'b');
  WriteTree(folder_, "tree", SampleTree(200));
  MustRun("mkdir " + At(std::string(150, 'a')) + " && mv " + At("tree") + " " + At(tree));
  MustRun(Command("--label HOLIDAY " + At(tree) + " " + At("a.iso")));

  ExpectTree(Xorriso(At("a.iso")), tree);
  // A second reader with code of its own, so that a mistake shared by the engine and one reader
  // still shows.
  ExpectTree("bsdtar -xf " + At("a.iso"), tree);
  MustRun("isovfy " + At("a.iso") + " | grep 'No errors found'");
  MustRun("isoinfo -d -i " + At("a.iso") + " | grep -x 'Volume id: HOLIDAY'");
}

// Where each folder's entries end: nowhere in an empty folder, and at once in folders of folders.
TEST_F(BurnFolder, TreesOfEveryShapeComeBackIdentical) {
  const std::vector<FileMap> shapes = {
      {},
      {{"a/", ""}, {"a/b/", ""}, {"a/b/c/", ""}, {"d/", ""}},
      {{"f", "x"}, {"g/", ""}, {"g/h/", ""}, {"g/h/i/", ""}, {"g/h/i/j", "deep"}, {"k/", ""}},
  };
  for (size_t shape = 0; shape < shapes.size(); ++shape) {
    SCOPED_TRACE(shape);
    const std::string tree = "tree" + std::to_string(shape);
    // The first shape has no entries, so the folder has to be made apart from them.
    folder_.MakeFolder(tree);
    WriteTree(folder_, tree, shapes[shape]);
    MustRun(Command(At(tree) + " " + At(tree + ".iso")));
    ExpectTree(Xorriso(At(tree + ".iso")), tree);
  }
}

TEST_F(BurnFolder, TheJolietViewIsRight) {
  WriteTree(folder_, "tree", SampleTree(64));
  MustRun(Command(At("tree") + " " + At("a.iso")));
  ExpectTree("7zz x " + At("a.iso"), "tree");
}

TEST_F(BurnFolder, TimesAreRightInHalfHourZones) {
  folder_.Write("tree/file", "x");
  MustRun("touch -d @1600000000 " + At("tree/file"));
  // In this notation the sign counts westward: IST-5:30 is five and a half hours east of UTC,
  // NST3:30 three and a half west. ISO 9660 keeps the offset in quarters of an hour, here 22 and
  // -14, so half hours must survive.
  for (const std::string zone : {"IST-5:30", "NST3:30"}) {
    SCOPED_TRACE(zone);
    const int64_t started = std::stoll(MustRun("date +%s"));
    MustRun("TZ=" + zone + " " + Command(At("tree") + " " + At("a.iso")));

    for (const char* extract : {"bsdtar -xf ", "7zz x "}) {  // Rock Ridge's time, and the record's
      ExpectTree(extract + At("a.iso"), "tree");
      EXPECT_EQ(MustRun("date +%s -r " + At("out/file")), "1600000000\n") << extract;
    }
    // The listing is made in UTC and read back as UTC, which leaves the zone of the machine out of
    // it.
    const std::string created =
        MustRun("TZ=UTC 7zz l " + At("a.iso") + " | sed -n 's/^Created = //p' | date -uf - +%s");
    // The margin of 900 seconds leaves time for the burn, yet is less than the 1800 by which a
    // lost half hour would be off.
    EXPECT_LT(std::abs(std::stoll(created) - started), 15 * 60);
  }
}

// ISO 9660 and Rock Ridge hold the years 1900 to 2155, UDF the years 1 to 9999.
TEST_F(BurnFolder, TimesBefore1970AndAfterTheLastYearAreTheNearestThatAFieldHolds) {
  folder_.Write("tree/old", "x");
  folder_.Write("tree/late", "y");
  MustRun("touch -d '1960-06-15 12:34:56 UTC' " + At("tree/old"));
  MustRun("touch -d '2200-03-01 10:00:00 UTC' " + At("tree/late"));
  MustRun(Command("--fs bridge " + At("tree") + " " + At("a.iso")));
  // Keeps the line end that date prints, so the result compares directly with the output of
  // another date command.
  const auto epoch = [](const std::string& time) { return MustRun("date -ud '" + time + "' +%s"); };

  ExpectTree("bsdtar -xf " + At("a.iso"), "tree");  // Rock Ridge
  EXPECT_EQ(MustRun("date +%s -r " + At("out/old")), epoch("1960-06-15 12:34:56"));
  // 2200 is past the last year of the field, so the time becomes the last second of 2155.
  EXPECT_EQ(MustRun("date +%s -r " + At("out/late")), epoch("2155-12-31 23:59:59"));
  // The records, and UDF.
  EXPECT_EQ(MustRun("isoinfo -l -i " + At("a.iso") + " | grep -E 'OLD|LATE' | cut -c42-52"),
            "Dec 31 2155\nJun 15 1960\n");
  // The year 2200 comes out whole here, which neither the records nor Rock Ridge could hold: this
  // listing is of the UDF side of the bridge image.
  EXPECT_EQ(MustRun("TZ=UTC 7zz l " + At("a.iso") + " | grep -E ' (old|late)$' | cut -c1-19"),
            "1960-06-15 12:34:56\n2200-03-01 10:00:00\n");
}

// UDF keeps a time to the microsecond. Rock Ridge is written in its short form, which counts
// whole seconds as the records do.
TEST_F(BurnFolder, UdfKeepsThePartOfASecondOfTheSourcesTime) {
  folder_.Write("tree/file", "x");
  MustRun("touch -d '2020-01-02 03:04:05.123456789 UTC' " + At("tree/file"));
  MustRun(Command("--fs bridge " + At("tree") + " " + At("a.iso")));

  // The sed drops what is listed before the file, so that the time of another entry is not taken
  // for its own. The nanoseconds .123456789 are cut to .123456; rounding would give .123457.
  EXPECT_EQ(MustRun("TZ=UTC 7zz l -slt -tudf " + At("a.iso") +
                    " | sed -n '/^Path = file/,$p' | "
                    "grep '^Modified'"),
            "Modified = 2020-01-02 03:04:05.123456\n");
  ExpectTree("bsdtar -xf " + At("a.iso"), "tree");  // Rock Ridge
  EXPECT_EQ(MustRun("date +%s.%N -r " + At("out/file")), "1577934245.000000000\n");
}

TEST_F(BurnFolder, AFileAbove4GiBComesBackIdentical) {
  folder_.Write("tree/big", "head");
  // 4100 MiB is 4 MiB more than the 32-bit length of one ISO 9660 extent can express, so the file
  // needs several. The middle is a hole that takes no room in the source. The words at both ends
  // show whether the first and the last extent are in place.
  MustRun("truncate -s 4100M " + At("tree/big") + " && echo tail >>" + At("tree/big"));
  MustRun(Command(At("tree") + " " + At("a.iso")));
  // Each reader streams into cmp, which spares the room for another copy of the file.
  MustRun("bsdtar -xOf " + At("a.iso") + " big | cmp - " + At("tree/big"));
  MustRun("xorriso -osirrox on -indev " + At("a.iso") + " -concat overwrite - /big | cmp - " +
          At("tree/big"));
  MustRun("7zz x -so " + At("a.iso") + " big | cmp - " + At("tree/big"));  // the Joliet view
  // isovfy stops at the first extent of several, on the images of other makers too.
  const std::string report = MustRun("isovfy " + At("a.iso"));
  EXPECT_TRUE(report.starts_with("Root at extent")) << report;
  EXPECT_EQ(report.find("**"), std::string::npos) << report;  // how it marks a fault
}

TEST_F(BurnFolder, FollowsLinksThatLeadOnAndLeavesOutTheRest) {
  WriteTree(folder_, "tree", {{"folder/file", "1"}, {"file", "2"}});
  WriteTree(folder_, "expected", {{"folder/file", "1"}, {"file", "2"}, {"copy/file", "1"}});
  // Four kinds of link: to a folder beside it, back to a folder that holds it, to itself, and to
  // nothing. Only the first leads on, and it comes back as a real folder with a copy of the file.
  MustRun("cd " + At("tree") +
          " && ln -s folder copy && ln -s .. folder/up && ln -s self self && ln -s gone dangling");
  const std::string output = MustRun(Command(At("tree") + " " + At("a.iso")) + " 2>&1");
  ExpectTree(Xorriso(At("a.iso")), "expected");
  // The link is met twice, as folder/up and, through the followed link, as copy/up.
  EXPECT_EQ(MustRun("grep -c 'leads back.*up' <<<" + Quote(output)), "2\n") << output;
  MustRun("cd " + At("tree") + " && rm copy folder/up self dangling");  // Wine would follow them
}

#ifndef _WIN32  // where a name is always text
TEST_F(BurnFolder, KeepsANameThatIsNotUtf8) {
  folder_.Write("tree/x", "1");
  // The bytes ff and fe do not occur in UTF-8 at all, and e9 would have to be followed by
  // continuation bytes, which a t is not.
  MustRun("cd " + At("tree") +
          " && mv x $'bad\\xff\\xfe' && mkdir $'\\xe9t\\xe9' && echo 2 >$'\\xe9t\\xe9/y'");
  MustRun(Command(At("tree") + " " + At("a.iso")));
  ExpectTree(Xorriso(At("a.iso")), "tree");
  ExpectTree("bsdtar -xf " + At("a.iso"), "tree");

  // UDF names are UTF-16, where such bytes are no characters; read_disc still takes the files out.
  MustRun(Command("--fs udf " + At("tree") + " " + At("u.iso")));
  MustRun(Program("read_disc") + " " + At("u.iso") + " " + At("u"));
  // Patterns stand for the names, since the broken bytes do not come back as they were. The first
  // file holds 1 without a line end and the second 2 with one, hence 12 and a single line end.
  EXPECT_EQ(MustRun("cd " + At("u") + " && cat bad* *t*/y"), "12\n");

  // No label is given, so the volume takes the folder's name: in capitals, with an underscore for
  // the byte that is no character. As the name of the target, such a byte is refused instead.
  const std::string renamed = At("") + "/$'tr\\xe9e'";
  MustRun("mv " + At("tree") + " " + renamed + " && " + Command(renamed + " " + At("a.iso")));
  MustRun("isoinfo -d -i " + At("a.iso") + " | grep -x 'Volume id: TR_E'");
  const ShellResult refused = Shell(Command(renamed + " " + At("") + "/$'\\xe9.iso'"));
  EXPECT_NE(refused.output.find("is not UTF-8"), std::string::npos) << refused.output;
}
#endif

// Windows takes names that differ in case alone for one, Joliet holds no control characters, and
// bytes that are not UTF-8 make no UTF-16. Rock Ridge keeps every name as it is.
#ifndef _WIN32  // a Windows folder cannot hold the control character and the broken name
TEST_F(BurnFolder, JolietAndUdfNamesAreValidAndDifferInMoreThanCase) {
  folder_.Write("tree/Readme.txt", "1");
  folder_.Write("tree/README.TXT", "2");
  MustRun("cd " + At("tree") + " && echo 3 >$'a\\x11b' && echo 4 >$'bad\\xff'");
  // README.TXT gives way to Readme.txt and gets a 2, the control character becomes an underscore,
  // and the broken byte becomes U+FFFD, which is EF BF BD in UTF-8.
  const std::string names = "README2.TXT Readme.txt a_b bad\xEF\xBF\xBD\n";
  for (const char* fs : {"iso", "udf", "bridge"}) {
    SCOPED_TRACE(fs);
    MustRun(Command("--fs " + std::string(fs) + " " + At("tree") + " " + At("a.iso")));
    const std::string type = fs == std::string("iso") ? "" : " -tudf";
    // The first path listed is that of the image itself, which tail leaves out.
    EXPECT_EQ(MustRun("7zz l -slt" + type + " " + At("a.iso") +
                      " | sed -n 's/^Path = //p' | tail -n +2 | sort | paste -sd' '"),
              names);
    // The content shows which of the two files was renamed: the one that held 2.
    EXPECT_EQ(MustRun("7zz x -so" + type + " " + At("a.iso") + " README2.TXT"), "2");
  }
  // The image left by the loop is the bridge, whose Rock Ridge names must still be the original
  // ones.
  ExpectTree("bsdtar -xf " + At("a.iso"), "tree");
}
#endif

TEST_F(BurnFolder, BurnsAndVerifiesEveryKindOfMedium) {
  WriteTree(folder_, "tree", SampleTree(64));
  SimulatedDrive drive("empty");
  for (const char* medium :
       {"cd-r", "cd-rw", "dvd-r", "dvd-r-dl", "dvd-rw", "dvd+r", "dvd+r-dl", "dvd+rw", "dvd-ram",
        "bd-r", "bd-r-dl", "bd-re", "bd-re-dl", "dvd-rw-formatted"}) {
    SCOPED_TRACE(medium);
    // One drive serves all media, so each burn has to cope with a disc that has taken the place of
    // another.
    drive.Insert(medium);
    MustRun(Command("--verify " + At("tree") + " E:"));
    EXPECT_EQ(drive.Refused(), "");
    ExpectTree(Xorriso(Quote(drive.HostFile())), "tree");
  }
}

TEST_F(BurnFolder, CtrlCAndOtherEndingSignalsEndTheBurnAndLeaveNoImage) {
  // The file is a hole of 2 GiB: quick to make, but long enough to write that the signal arrives
  // in the middle of the burn.
  MustRun("mkdir " + At("tree") + " && truncate -s 2G " + At("tree/big"));
  const std::string image = At("a.iso");
  // Ends the waiting loop when the draft has data or when the burn is gone. Without the second
  // half, a burn that fails early would leave the loop running forever.
  const std::string writing = WritingAside() + " || ! kill -0 $burn";
#ifdef _WIN32
  const char* signals[] = {"INT"};  // Wine passes no others on
#else
  const char* signals[] = {"INT", "TERM", "HUP"};
#endif
  for (const std::string signal : signals) {
    SCOPED_TRACE(signal);
    // Stopped between the two, the burn cannot end before it has seen the signal.
    const std::string interrupt = "kill -STOP $burn; kill -" + signal + " $burn; kill -CONT $burn";
    const ShellResult result = Shell(Command(At("tree") + " " + image) + " & burn=$!\nuntil " +
                                     writing + "; do :; done\n" + interrupt + "; wait $burn");
    // The program ended by itself after it had seen the signal. Had INT killed it, the shell would
    // report 128 + 2 = 130.
    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(result.output.find("aborted"), std::string::npos) << result.output;
    MustRun("test ! -e " + image);
    EXPECT_EQ(MustRun(FindDrafts()), "");
  }
}

// The new image is written beside the old one, which stays as it was until the new one is whole:
// when the volume fills up, when the burn is killed, and when another burn to it is refused.
TEST_F(BurnFolder, AFailedOrKilledBurnLeavesTheOldImageAsItWas) {
  WriteTree(folder_, "tree", SampleTree(32));
  MustRun(Command(At("tree") + " " + At("keep.iso")));
  MustRun("cp " + At("keep.iso") + " " + At("before.iso"));
  const std::string unchanged = "cmp " + At("keep.iso") + " " + At("before.iso");
  folder_.Write("large/file", RandomBytes(8 << 20));

  constexpr int kVolumeKilobytes = 4096;
  // The limit on file size plays the part of a full volume: 4096 units of 1024 bytes are 4 MiB,
  // half of what the file needs. With XFSZ ignored, the write fails with an error that the program
  // can report; otherwise the signal would end it.
  const ShellResult full = Shell("trap '' XFSZ; ulimit -f " + std::to_string(kVolumeKilobytes) +
                                 "; " + Command(At("large") + " " + At("keep.iso")));
  EXPECT_EQ(full.exit_code, 1) << full.output;
  EXPECT_NE(full.output.find("keep.iso"), std::string::npos) << full.output;
  MustRun(unchanged);
  EXPECT_EQ(MustRun(FindDrafts()), "");

  MustRun("truncate -s 2G " + At("large/file"));
  const ShellResult killed =
      Shell(Command(At("large") + " " + At("keep.iso")) + " & burn=$!\nuntil " + WritingAside() +
            " || ! kill -0 $burn; do :; done\nkill -9 $burn; wait $burn");
  // The shell reports 137 for a process ended by signal 9, which no program can catch. So the burn
  // was still running when it was killed.
  EXPECT_EQ(killed.exit_code, 128 + 9) << killed.output;
  MustRun(unchanged);
  ExpectTree(Xorriso(At("keep.iso")), "tree");
  // A killed burn cannot clean up after itself. Its draft has to go here, or the last check of
  // this test would find it.
  MustRun(FindDrafts() + " -delete");

  // The refused one must not take the image of the other.
  MustRun("rm " + At("keep.iso"));
  const std::string burn = Command(At("tree") + " " + At("keep.iso"));
  // Which burn wins is left open, and both may succeed if one ends before the other begins. At
  // least one must, and the image must be whole either way.
  const ShellResult both = Shell(burn + " & one=$!; " + burn +
                                 " & other=$!; wait $one; first=$?; wait $other; second=$?\n"
                                 "[ $first = 0 ] || [ $second = 0 ]");
  EXPECT_TRUE(both.ok()) << both.output;
  ExpectTree(Xorriso(At("keep.iso")), "tree");
  EXPECT_EQ(MustRun(FindDrafts()), "");
}

TEST_F(BurnFolder, SaysWhyItFailed) {
  folder_.Write("tree/file", RandomBytes(1 << 20));
  // Every write to /dev/full fails for lack of space. The link gives it a name that ends in .iso,
  // which the program insists on.
  MustRun("ln -s /dev/full " + At("full.iso"));
  folder_.MakeFolder("folder.iso");
  // 100 blocks of 2048 bytes are 200 KiB, too few for the file of 1 MiB.
  const SimulatedDrive drive("dvd+r:100");
  // The arguments, and a part of what the program must print when it fails on them.
  const std::pair<std::string, std::string> cases[] = {
      {At("missing") + " " + At("a.iso"), "missing"},
      {At("tree") + " " + At("no/a.iso"), "cannot write"},
      {At("tree") + " " + At("a.img"), ".iso"},
      {At("tree") + " " + At("full.iso"), "full.iso"},
      {At("tree") + " E:", "room"},
      {At("tree") + " X:", "no drive"},
      {"--fs", "--fs needs a value"},
      {"--bogus " + At("tree") + " " + At("a.iso"), "unknown option --bogus"},
      {"--udf-revision 3.0 " + At("tree") + " " + At("a.iso"), "--udf-revision takes 1.02 to 2.60"},
      {"--fs zip " + At("tree") + " " + At("a.iso"), "--fs takes bridge, iso or udf"},
      {"--multisession " + At("tree") + " " + At("a.iso"), "--multisession needs a drive"},
      {At("tree"), "usage"},
#ifndef _WIN32  // the system's own wording
      {At("tree") + " " + At("folder.iso"), folder_.Host("folder.iso") + ": Is a directory"},
#endif
  };
  for (const auto& [arguments, reason] : cases) {
    const ShellResult result = Shell(Command(arguments));
    EXPECT_FALSE(result.ok()) << arguments;
    EXPECT_NE(result.output.find(reason), std::string::npos) << arguments << "\n" << result.output;
  }
  MustRun("test ! -e " + At("a.img"));
  MustRun("rm -f " + At("full.iso"));  // which Wine cannot

  // The engine's error names the file too, which is said once.
  const ShellResult folder = Shell(Command(At("tree") + " " + At("tree")));
  // The path must be on exactly one line of the output, whether the program or the engine puts it
  // there.
  EXPECT_EQ(MustRun("grep -c " + Quote(folder_.Host("tree")) + " <<<" + Quote(folder.output)),
            "1\n")
      << folder.output;
  const ShellResult missing = Shell(Program("read_disc") + " " + At("missing.iso"));
  EXPECT_NE(missing.output.find("missing.iso does not exist"), std::string::npos) << missing.output;
}

TEST_F(BurnFolder, HelpGoesToStandardOutput) {
  for (const char* program : {"burn_folder", "read_disc"}) {
    // Standard error is thrown away, so the text can only have come through standard output.
    const ShellResult help = Shell(Program(program) + " --help 2>/dev/null");
    EXPECT_TRUE(help.ok()) << program;
    EXPECT_TRUE(help.output.starts_with("usage: ")) << help.output;
  }
}

#ifndef _WIN32  // where the system's own wording is known
// Root reads every file; without the capabilities that let it, it is refused as anybody else.
std::string AsAnyUser(const std::string& command) {
  // Taking the two capabilities out of the bounding set keeps the started program from getting
  // them back, even as root. The command begins with variable assignments, which setpriv would
  // take for the name of a program; env understands them.
  return "setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-all env " + command;
}

TEST_F(BurnFolder, NamesWhatCannotBeRead) {
  folder_.Write("tree/secret", "x");
  folder_.Write("tree/closed/file", "y");
  MustRun("chmod 0 " + At("tree/secret"));
  const ShellResult file = Shell(AsAnyUser(Command(At("tree") + " " + At("a.iso"))));
  EXPECT_FALSE(file.ok());
  // The message names the file twice, by its path on the disk and by its path in the image.
  EXPECT_NE(file.output.find("secret\" of \"/secret\" cannot be opened: Permission denied"),
            std::string::npos)
      << file.output;

  // The file is made readable again, so that the closed folder is what the second burn fails on.
  MustRun("chmod 644 " + At("tree/secret") + " && chmod 0 " + At("tree/closed"));
  const ShellResult folder = Shell(AsAnyUser(Command(At("tree") + " " + At("a.iso"))));
  // The permission comes back before anything is judged, so that the folder can be removed
  // whatever the outcome.
  MustRun("chmod 755 " + At("tree/closed"));
  EXPECT_FALSE(folder.ok());
  EXPECT_NE(folder.output.find("the folder " + folder_.Host("tree/closed") +
                               " cannot be read: Permission denied"),
            std::string::npos)
      << folder.output;
}
#endif

TEST_F(BurnFolder, SaysWhatItDoesWithoutATerminal) {
  folder_.Write("tree/file", "x");
  // With no terminal to ask on, the matter of UDF 2.50 becomes a note and the burn goes on. Asking
  // to verify an image is likewise a note and no failure.
  const std::string output =
      MustRun(Command("--verify --fs udf --udf-revision 2.50 " + At("tree") + " " + At("a.iso")) +
              " </dev/null 2>&1");
  for (const char* line :
       {"Note: an image is not verified.", "Writing",
        "Note: Older systems cannot read a disc that has only UDF 2.50", "a.iso is written"}) {
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  }
  MustRun("udfinfo " + At("a.iso") + " | grep -x 'udfrev=2.50'");
}

#ifndef _WIN32  // where script(1) gives the program a terminal
TEST_F(BurnFolder, AsksOnATerminal) {
  folder_.Write("tree/file", "x");
  const auto on_terminal = [&](const std::string& answer, const std::string& arguments) {
    // script runs the command on a terminal of its own and passes the answer on to it. Its -e
    // option returns the command's exit code, so ok() judges the program and not script; the
    // record of the session goes to /dev/null.
    return Shell("echo " + answer + " | script -qec " + Quote(Command(arguments)) + " /dev/null");
  };
  const std::string udf250 = "--fs udf --udf-revision 2.50 " + At("tree") + " ";
  const ShellResult refused = on_terminal("n", udf250 + At("no.iso"));
  EXPECT_FALSE(refused.ok()) << refused.output;
  EXPECT_NE(refused.output.find("or later. Go on? [y/n]"), std::string::npos) << refused.output;
  // The question comes before the image is made, so a no leaves nothing behind.
  MustRun("test ! -e " + At("no.iso"));
  EXPECT_TRUE(on_terminal("y", udf250 + At("yes.iso")).ok());
  MustRun("udfinfo " + At("yes.iso") + " | grep -x 'udfrev=2.50'");

  SimulatedDrive drive("cd-rw");
  // The disc is still blank, so this burn asks nothing. It leaves the used disc that the next two
  // ask about.
  MustRun(Command(At("tree") + " E:"));
  EXPECT_FALSE(on_terminal("n", At("tree") + " E:").ok());
  const ShellResult erased = on_terminal("y", At("tree") + " E:");
  EXPECT_TRUE(erased.ok()) << erased.output;
  EXPECT_NE(erased.output.find("Erase it? [y/n]"), std::string::npos) << erased.output;
  ExpectTree(Xorriso(Quote(drive.HostFile())), "tree");
}
#endif

TEST_F(BurnFolder, AVirtualOrSparablePartitionChoosesTheLowestRevisionThatHasIt) {
  folder_.Write("tree/file", "x");
  for (const char* partition : {"virtual", "sparable"}) {
    SCOPED_TRACE(partition);
    // No revision is asked for, so the program has to pick one. 1.50 is the first revision of UDF
    // that knows either kind of partition.
    MustRun(Command("--fs udf --udf-partition " + std::string(partition) + " " + At("tree") + " " +
                    At("a.iso")));
    MustRun("udfinfo " + At("a.iso") + " | grep -x 'udfrev=1.50'");
  }
}

TEST_F(BurnFolder, KeepsTheDiscInTheDriveUnlessToldToEjectIt) {
  WriteTree(folder_, "one", {{"first", "1"}});
  WriteTree(folder_, "two", {{"second", "2"}});
  // What the disc must show after the second session: its own file and that of the first.
  WriteTree(folder_, "both", {{"first", "1"}, {"second", "2"}});
  SimulatedDrive drive("dvd+r");
  MustRun(Command("--multisession " + At("one") + " E:"));
  EXPECT_FALSE(drive.State().tray_open);
  // The second burn adds to the disc instead of replacing it, and opens the tray only because it
  // is told to.
  MustRun(Command("--multisession --eject " + At("two") + " E:"));
  EXPECT_TRUE(drive.State().tray_open);
  // A later program finds the disc, as its tray was pushed back in: it could not load it itself.
  drive.SetTraits({.can_close_tray = false});
  MustRun(SimulatedDrive::Environment() + Program("read_disc") + " E: " + At("out"));
  MustRun("diff -r " + At("out") + " " + At("both"));
  EXPECT_EQ(drive.Refused(), "");
}

TEST_F(BurnFolder, LoadsTheTrayAndSaysWhyThereIsNoDisc) {
  SimulatedDrive drive("empty");
  // read_disc is run without a folder to extract to, since it should fail before it needs one.
  const auto read = [&] {
    return Shell(SimulatedDrive::Environment() + Program("read_disc") + " E:");
  };
  drive.TakeOut();
  EXPECT_NE(read().output.find("E: holds no disc"), std::string::npos);
  EXPECT_FALSE(drive.State().tray_open);  // it was loaded

  drive.TakeOut();
  // The same empty drive, but one whose tray the program cannot close: the reason given must now
  // be the tray and not the missing disc.
  drive.SetTraits({.can_close_tray = false});
  EXPECT_NE(read().output.find("the tray of E: is open"), std::string::npos);
}

TEST_F(BurnFolder, ErasesAUsedRewritableDiscWhenAsked) {
  WriteTree(folder_, "old", {{"old", "1"}});
  WriteTree(folder_, "new", {{"new", "2"}});
  SimulatedDrive drive("cd-rw");
  MustRun(Command(At("old") + " E:"));
  // Standard input is no terminal, so the program cannot ask; it fails and names the option that
  // allows the erasing.
  const ShellResult refused = Shell(Command(At("new") + " E:") + " </dev/null");
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.output.find("--erase"), std::string::npos) << refused.output;

  MustRun(Command("--erase " + At("new") + " E:"));
  // The comparison fails on a surplus file too, so the old content must be gone from what the disc
  // shows.
  ExpectTree(Xorriso(Quote(drive.HostFile())), "new");
  EXPECT_EQ(drive.Refused(), "");
}

}  // namespace
}  // namespace vorx::test
