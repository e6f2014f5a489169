// Burn, import, change, burn again: through the public interface, judged by other tools.
#include <cstring>

#include "tests/endtoend/sessions/session_fixture.h"
#include "tests/support/udf_sessions.h"

namespace vorx::test {
namespace {

struct Import {
  Import(VORX_DEVICE_HANDLE device, uint32_t number, uint32_t flags) {
    IMPORT_TRACK_INFO info{};
    items = VorxImportDataTrack(device, number, &session, &info, flags, &result);
    if (const Returned<char> text{info.volumeName}) name = text.get();
  }
  ~Import() {
    VorxFreeIsoItemTree(items);
    VorxFreeCDStamp(session);
  }

  // The pointer that leads to the item of that name in the root; it is null when there is none.
  ISO_ITEM_RECORD*& Link(std::string_view item_name) {
    ISO_ITEM_RECORD** link = &items;
    while (*link != nullptr && (*link)->name != item_name) link = &(*link)->nextSibling;
    return *link;
  }
  void Drop(std::string_view item_name) {
    ISO_ITEM_RECORD*& link = Link(item_name);
    VorxFreeIsoItem(std::exchange(link, link->nextSibling));
  }
  void Add(const ISO_ITEM_RECORD* item) {
    ISO_ITEM_RECORD* copy = VorxCopyIsoItem(item);
    ToUtf8(copy->nameWide).copy(copy->name, sizeof copy->name - 1);
    copy->nextSibling = std::exchange(items, copy);
  }

  ISO_ITEM_RECORD* items = nullptr;
  CAPISessionVolumeInfo* session = nullptr;
  std::string name;
  int32_t result = -1;
};

class MultisessionTest : public SessionTest {
 protected:
  void BurnFirst(const char* medium, uint32_t flags, const char16_t* label = u"First") {
    drive_.Insert(medium);
    const Track track(VorxCreateIsoTrackEx(MakeRecords(tree_), label, flags));
    ASSERT_EQ(Burn(track.get()), VORX_BURN_OK) << Log();
  }

  int32_t Continue(Import& import, uint32_t flags, const std::string& file,
                   uint32_t burn_flags = VORX_BURN_VERIFY) {
    import.Add(MakeRecords({{ file, tree_[file] = "content of " + file }}));
    const Track track(VorxCreateIsoTrackEx(import.items, u"Later", flags));
    return Burn(track.get(), import.session, burn_flags);
  }

  uint32_t LastTrack() const { return VorxGetNumTracks(device_) - 1; }

  std::string Hash() const {
    const Returned<char> hash(VorxGetCDStampHash(device_));
    return hash ? hash.get() : "";
  }

  void ExpectLastSessionHoldsTree(uint32_t flags) {
    const Returned<VORX_DISC_INFO> disc(VorxGetCDInfo(device_, 0));
    const uint32_t start = (disc->tracks + LastTrack())->start_block;
    Run("rm -rf expected out && cp --sparse=always " + Quote(drive_.HostFile()) + " image");
    WriteTree(temp_, "expected", tree_);
    if (flags & VORX_ISO_ISO9660) {
      Run("xorriso -osirrox on -load sbsector " + std::to_string(start) +
          " -indev image -extract / out && chmod -R u+w out && diff -r expected out && rm -r out");
    }
    if (flags & VORX_ISO_UDF) {
      if (start > 0) temp_.Write("image", ShowUdfSession(temp_.Read("image"), start));
      MustRun("python3 " + Quote(HostSourcePath("tests/modules/udf/udfread_extract.py")) + " " +
              Quote(temp_.Host("image")) + " " + Quote(temp_.Host("out")));
      Run("diff -r expected out");
    }
  }

  FileMap tree_ = SampleTree(64);
};

struct Kind {
  const char* name;
  const char* medium;
  uint32_t flags;
};

class ContinuingTest : public MultisessionTest, public testing::WithParamInterface<Kind> {};

TEST_P(ContinuingTest, OldFilesKeepTheirBlocksAndAnotherDiscIsRefused) {
  const uint32_t flags = GetParam().flags;
  const uint32_t import_flags = flags & VORX_ISO_UDF ? VORX_IMPORT_UDF : 0;
  tree_["dropped"] = "gone";
  ASSERT_NO_FATAL_FAILURE(BurnFirst(GetParam().medium, flags, u"Other"));
  const RemovedDisc other = drive_.TakeOut();
  ASSERT_NO_FATAL_FAILURE(BurnFirst(GetParam().medium, flags));
  const std::string first_hash = Hash();

  Import first(device_, 0, import_flags);
  ASSERT_EQ(first.result, VORX_IMPORT_OK);
  EXPECT_EQ(first.name, "First");
  const ISO_ITEM_RECORD kept = *first.Link("README");
  first.Drop("dropped");
  tree_.erase("dropped");

  const RemovedDisc own = drive_.TakeOut();
  drive_.Insert(other);
  const uint32_t writes = drive_.CommandCount(Opcode::Write10);
  EXPECT_EQ(Continue(first, flags, "second"), VORX_BURN_FAILED);
  EXPECT_EQ(prompt_, VORX_WAIT_MULTISESSION_FOR_WRITE);
  EXPECT_EQ(drive_.CommandCount(Opcode::Write10), writes);
  first.Drop("second");

  drive_.Insert(own);
  EXPECT_EQ(Hash(), first_hash);
  ASSERT_EQ(Continue(first, flags, "second"), VORX_BURN_OK) << Log();
  EXPECT_NE(Hash(), first_hash);
  ExpectLastSessionHoldsTree(flags);

  Import second(device_, LastTrack(), import_flags);
  ASSERT_EQ(second.result, VORX_IMPORT_OK);
  EXPECT_EQ(second.Link("README")->importedStartBlock, kept.importedStartBlock);
  EXPECT_EQ(std::memcmp(&second.Link("README")->timeStamp, &kept.timeStamp, sizeof kept.timeStamp),
            0);
  ASSERT_EQ(Continue(second, flags, "third"), VORX_BURN_OK) << Log();
  ExpectLastSessionHoldsTree(flags);
  EXPECT_EQ(drive_.Refused(), "");
}

INSTANTIATE_TEST_SUITE_P(Media, ContinuingTest,
                         testing::Values(Kind{"IsoOnCdR", "cd-r:40000", kIso},
                                         Kind{"UdfOnCdR", "cd-r:40000", kUdf},
                                         Kind{"IsoOnDvdPlusR", "dvd+r:40000", kIso},
                                         Kind{"UdfOnDvdPlusR", "dvd+r:40000", kUdf},
                                         Kind{"BridgeOnBdR", "bd-r:40000", kBridge},
                                         Kind{"IsoOnDvdPlusRw", "dvd+rw:8192", kIso},
                                         Kind{"UdfOnDvdPlusRw", "dvd+rw:8192", kUdf},
                                         Kind{"BridgeOnBdRe", "bd-re:8192", kBridge}),
                         [](const auto& kind) { return kind.param.name; });

// Only the names of ISO 9660 and Joliet have versions: had an import cut ";1" from others, "c;1"
// would have taken the name "c", and "c" would have opened another file's content.
class NameKeepingTest : public MultisessionTest, public testing::WithParamInterface<Kind> {};

TEST_P(NameKeepingTest, NamesThatEndLikeVersionsSurviveAnotherSession) {
  const uint32_t flags = GetParam().flags;
  tree_ = {{"a;1", "a"},     {"b.txt;1", "b"}, {"c", "c"},           {"c;1", "c;1"},
           {"c;10", "c;10"}, {"d;32767", "d"}, {"folder;2/e;1", "e"}};
  ASSERT_NO_FATAL_FAILURE(BurnFirst(GetParam().medium, flags));
  Import first(device_, 0, flags & VORX_ISO_UDF ? VORX_IMPORT_UDF : 0);
  ASSERT_EQ(first.result, VORX_IMPORT_OK);
  ASSERT_EQ(Continue(first, flags, "unrelated"), VORX_BURN_OK) << Log();
  ExpectLastSessionHoldsTree(flags);
}

INSTANTIATE_TEST_SUITE_P(Media, NameKeepingTest,
                         testing::Values(Kind{"IsoOnCdR", "cd-r:40000", kIso},
                                         Kind{"UdfOnDvdPlusR", "dvd+r:40000", kUdf},
                                         Kind{"IsoOnDvdPlusRw", "dvd+rw:8192", kIso},
                                         Kind{"UdfOnBdRe", "bd-re:8192", kUdf}),
                         [](const auto& kind) { return kind.param.name; });

// A bridge is continued through its UDF tree, whose names may be cut short as Joliet's are; the
// new Rock Ridge tree has the old names whole.
TEST_F(MultisessionTest, ABridgeKeepsItsRockRidgeNamesInTheNextSession) {
  const std::string long_name(200, 'n');
  tree_ = {{long_name, "long"},
           {"semi;colon", "semicolon"},
           {"same/" + long_name + "1", "1"},
           {"same/" + long_name + "2", "2"},
           {std::string(100, 'f') + "/file", "in a folder"},
#ifndef _WIN32  // which Windows does not allow in a name
           {"a?b", "?"},
           {"c:d", ":"},
           {"e*f", "*"},
           {"g\\h", "\\"},
#endif
           {"empty", ""}};
  for (const char* medium : {"bd-r:40000", "bd-re:8192"}) {
    SCOPED_TRACE(medium);
    ASSERT_NO_FATAL_FAILURE(BurnFirst(medium, kBridge));
    Import first(device_, 0, VORX_IMPORT_UDF);
    ASSERT_EQ(first.result, VORX_IMPORT_OK);
    ASSERT_EQ(Continue(first, kBridge, "unrelated"), VORX_BURN_OK) << Log();
    ExpectLastSessionHoldsTree(kIso);
    tree_.erase("unrelated");
  }
}

TEST_F(MultisessionTest, AMode2DiscIsToldFromAnother) {
  const uint32_t flags = kIso | VORX_ISO_MODE2;
  ASSERT_NO_FATAL_FAILURE(BurnFirst("cd-r:40000", flags));
  Import first(device_, 0, 0);
  const RemovedDisc own = drive_.TakeOut();
  ASSERT_NO_FATAL_FAILURE(BurnFirst("cd-r:40000", flags, u"Other"));
  EXPECT_EQ(Continue(first, flags, "refused"), VORX_BURN_FAILED);
  EXPECT_EQ(prompt_, VORX_WAIT_MULTISESSION_FOR_WRITE);

  drive_.Insert(own);
  EXPECT_EQ(Continue(first, flags, "second"), VORX_BURN_OK) << Log();
}

TEST_F(MultisessionTest, VirtualSessionsAreListedAndAnEarlierOneCanBeContinued) {
  ASSERT_NO_FATAL_FAILURE(BurnFirst("dvd+rw:8192", kIso));
  Import first(device_, 0, 0);
  ASSERT_EQ(Continue(first, kIso, "regretted"), VORX_BURN_OK) << Log();
  tree_.erase("regretted");

  Import again(device_, 0, VORX_IMPORT_VIRTUAL_SESSION);
  EXPECT_EQ(again.name, "First");
  ASSERT_EQ(Continue(again, kIso, "third"), VORX_BURN_OK) << Log();
  ExpectLastSessionHoldsTree(kIso);
  EXPECT_NE(Import(device_, 1, VORX_IMPORT_VIRTUAL_SESSION).Link("regretted"), nullptr);
  EXPECT_EQ(Import(device_, 3, VORX_IMPORT_VIRTUAL_SESSION).result, VORX_IMPORT_BAD_NUMBER);

  const Returned<VORX_VMS_INFO> list(VorxGetVMSInfo(device_));
  ASSERT_TRUE(list && list->session_count == 3);
  const VORX_VMS_SESSION* sessions = list->sessions;
  EXPECT_STREQ(sessions[0].name, "First");
  EXPECT_STREQ(sessions[2].name, "Later");
  EXPECT_GT(sessions[2].created.year, 100);
  EXPECT_TRUE(0 == sessions[0].first_block && sessions[1].first_block < sessions[2].first_block &&
              sessions[2].first_block < list->next_writable_block);
}

TEST_F(MultisessionTest, AnOverwritableDiscWithoutVirtualSessionsIsNotOverwritten) {
  for (const uint32_t flags : {kIso, kUdf}) {
    ASSERT_NO_FATAL_FAILURE(BurnFirst("dvd+rw:8192", flags | VORX_ISO_SINGLE_SESSION));
    EXPECT_EQ(Returned<VORX_VMS_INFO>(VorxGetVMSInfo(device_))->session_count, 0u);
    const std::string before = drive_.ReadBlocks(0, 1000);
    Import import(device_, 0, flags == kUdf ? VORX_IMPORT_UDF : 0);
    EXPECT_EQ(Continue(import, flags, "second"), VORX_BURN_FAILED);
    EXPECT_TRUE(drive_.ReadBlocks(0, 1000) == before);
  }
}

// Another system that adds a session renews the descriptors at the start of the disc, but not the
// list of virtual sessions, whose free blocks that session has taken.
TEST_F(MultisessionTest, AListOfSessionsThatAnotherSystemOutdatedIsNotTrusted) {
  for (const uint32_t flags : {kIso, kUdf}) {
    const uint32_t import_flags = flags == kUdf ? VORX_IMPORT_UDF : 0;
    ASSERT_NO_FATAL_FAILURE(BurnFirst("dvd+rw:8192", flags));
    Import first(device_, 0, import_flags);
    ASSERT_EQ(Continue(first, flags, "second"), VORX_BURN_OK) << Log();
    ASSERT_EQ(Returned<VORX_VMS_INFO>(VorxGetVMSInfo(device_))->session_count, 2u);

    drive_.FlipByte(16, 100);
    EXPECT_EQ(Returned<VORX_VMS_INFO>(VorxGetVMSInfo(device_))->session_count, 0u);
    const std::string before = drive_.ReadBlocks(0, 1000);
    Import again(device_, 0, import_flags);
    EXPECT_EQ(Continue(again, flags, "third"), VORX_BURN_FAILED);
    EXPECT_TRUE(drive_.ReadBlocks(0, 1000) == before);
  }
}

TEST_F(MultisessionTest, ImportTellsWhyItFails) {
  EXPECT_EQ(Import(nullptr, 0, 0).result, VORX_IMPORT_DRIVE_ERROR);
  EXPECT_EQ(Import(device_, 0, 0).result, VORX_IMPORT_DRIVE_ERROR);
  EXPECT_EQ(Hash(), "");
  drive_.Insert("cd-r");
  EXPECT_EQ(Import(device_, 0, 0).result, VORX_IMPORT_BAD_NUMBER);
  EXPECT_EQ(Hash(), "");

  EXPECT_EQ(VorxGetCDStampHash(nullptr), nullptr);
  int32_t drive_error = 0;
  VorxGetLastDriveError(&drive_error);
  EXPECT_EQ(drive_error, VORX_DEVICE_NOT_AVAILABLE);

  ASSERT_NO_FATAL_FAILURE(BurnFirst("cd-r:20000", kIso));
  const std::string hash = Hash();
  EXPECT_TRUE(hash.size() == 32 && hash.find_first_not_of("0123456789abcdef") == hash.npos) << hash;
  EXPECT_EQ(VorxGetVMSInfo(device_), nullptr);
  EXPECT_EQ(Import(device_, UINT32_MAX, 0).result, VORX_IMPORT_BAD_NUMBER);
  EXPECT_EQ(Import(device_, 0, VORX_IMPORT_UDF).result, VORX_IMPORT_NO_FILE_SYSTEM);
  EXPECT_EQ(Import(device_, 0, VORX_IMPORT_VIRTUAL_SESSION).result, VORX_IMPORT_NO_FILE_SYSTEM);

  const uint32_t folder = drive_.ReadBlocks(0, 200).find("deep.txt") / 2048;
  drive_.FailReads(folder);
  const Import damaged(device_, 0, 0);
  EXPECT_EQ(damaged.result, VORX_IMPORT_READ_ERROR);
  EXPECT_EQ(damaged.session, nullptr);
  EXPECT_NE(damaged.items, nullptr);
  EXPECT_EQ(VorxImportIsoTrack(device_, 0, nullptr), nullptr) << "it cannot say that it is a part";
}

TEST_F(MultisessionTest, TheExamplesAddFoldersToADiscAndReadItBack) {
  WriteTree(temp_, "one",
            {{"kept", "1"}, {"both/old", "1"}, {"both/replaced", "1"}, {"was folder/a", "1"}});
  WriteTree(temp_, "two", {{"both/new", "2"}, {"both/replaced", "22"}, {"was folder", "2"}});
  Run("cp -r one merged && rm -r 'merged/was folder' && cp -r two/* merged");
  const auto run = [&](const char* program, const std::string& arguments) {
    drive_.CloseTray();
    return Shell("XDG_DATA_HOME=" + Quote(temp_.Host()) + " " + SimulatedDrive::Environment() +
                 " " + Program(program) + " " + arguments);
  };
  const auto burn = [&](const std::string& file_system, const char* folder) {
    return run("burn_folder",
               "--multisession --fs " + file_system + " " + Quote(temp_.Host(folder)) + " E:");
  };

  for (const auto& [medium, file_system, other] :
       {std::tuple{"cd-r:20000", "iso", "udf"}, {"dvd+rw:4096", "udf", "iso"}}) {
    drive_.Insert(medium);
    for (const char* folder : {"one", "two"}) {
      const ShellResult result = burn(file_system, folder);
      ASSERT_TRUE(result.ok()) << medium << ": " << result.output;
    }
    EXPECT_TRUE(Mentions(burn(other, "two").output, {"last session cannot be read"}));
    EXPECT_TRUE(run("read_disc", "E: " + Quote(temp_.Host("out"))).ok());
    Run("diff -r merged out && rm -r out");
  }
}

}  // namespace
}  // namespace vorx::test
