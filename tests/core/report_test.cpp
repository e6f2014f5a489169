/*
 * Builds error reports and the history file and compares their text. A report puts the system, the
 * active recorder, the settings and the devices before the stored errors, and it has to appear
 * even if the recorder cannot be reached. AppendHistoryLog keeps the latest ten reports in
 * VorxHistory.log, in the user data folder, as UTF-8 with a byte order mark. Record and History
 * spell out the bytes expected there.
 */
#include "core/report/report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/errors/burn_exception.h"
#include "core/report/device_maps.h"
#include "core/report/history_log.h"
#include "platform/format.h"
#include "support/errors/text_error.h"
#include "support/registry_key.h"
#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

using Report = LibraryTest;

TEST_F(Report, NamesTheSystemTheRecorderTheSettingsAndEachEntry) {
  GetVorxAPI().SetActiveBurnRecorder(&GetVorxAPI().GetImageRecorder());
  // The text must not be taken for a format, so "%s" stays as it is. The report also drops the
  // blank line, indents the others with tabs and shortens the path to "Source".
  AddTextError(u"one\n\n100%s", u"folder\\Source", 12);
  const std::string log = TakeText(VorxGetErrorLog());

  size_t position = 0;
  for (const char* piece : {
           "Vorx API version: 15.0.27.0\nUsing interface version: 10.1.0.0\nInstalled in: ",
           "Application: Vorx\\Tests\nInternal Version: 15,0,27,0\n\n"
           "Recorder         : <Image Recorder>               FW version: ",
           " - HA -1 TA 0 - ",
           "\n Device bus      :  <",
           "=== Scsi-Device-Map ===\n",
           "=== CDRom-Device-Map ===\n=======================\n\nAutoRun : ",
           "Excluded drive IDs: \nWriteBufferSize: 83886080 (0) Byte\nBUFE           : 0\n",
           "Global Bus Type: default (0)\nCheck supported media : Disabled (0) \n\n",
           "\nVorxAPI\n",
           "\t#1 Text 0 File Source, Line 12\n\tone\n\t100%s\n\t\n",
       }) {
    // Each search starts where the last piece was found, so the pieces must appear in this order,
    // with anything in between.
    position = log.find(piece, position);
    ASSERT_NE(position, log.npos) << piece << "\nis not in\n" << log;
  }
}

TEST_F(Report, ARecorderThatCannotBeReachedDoesNotCostTheLog) {
  CSourceDriveInfo gone({.driver_name = u"missing.dll"});
  GetVorxAPI().SetActiveBurnRecorder(&gone);
  AddTextError(u"the reason");
  EXPECT_NE(TakeText(VorxGetErrorLog()).find("the reason"), std::string::npos);
}

TEST_F(Report, FindsTheListedDriveOfADriver) {
  const SimulatedDrive drive;
  const VORX_DEVICE_HANDLE handle = OpenDrive(drive.letter());
  ASSERT_NE(handle, nullptr);
  CDRDriver* driver = FromHandle(handle)->GetDriver();
  CReport report;
  report.WriteSystemInfoForDriver(ERRMyList(), driver, kNoErrorPosition, u"VorxAPI");
  const std::u16string address = FormatStringW(u" - HA %d TA %d - ", drive.host(), drive.target());
  EXPECT_NE(report.GetText().find(address), std::u16string::npos) << ToUtf8(report.GetText());

  // Without a driver there is nothing to describe: the call throws, and the reason is also stored
  // as the last error.
  EXPECT_THROW(CReport().WriteSystemInfoForDriver(ERRMyList(), nullptr, kNoErrorPosition, u""),
               BurnCDEx_t);
  EXPECT_EQ(TakeText(VorxGetLastErrors(1, VORX_ERRORS_DETAILED)), "could not connect to recorder");
}

TEST_F(Report, IsWholeWhileAnotherThreadStoresAndClearsIt) {
  std::atomic<bool> done = false;
  std::jthread burn([&] {
    while (!done) {
      GetVorxAPI().SetLastErrorText(std::u16string(2000, u'.') + u"\nVorxAPI\n");
      VorxClearErrors();
      std::this_thread::yield();
    }
  });
  // Must not be an ASSERT: that would return before done is set, and the destructor of the jthread
  // would wait forever for a loop that ignores its stop request. The report ends in the same line
  // whether the other thread has just stored or cleared the text.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(TakeText(VorxGetErrorLog()).ends_with("\nVorxAPI\n"));
  done = true;
}

TEST(WindowsVersions, AreNamed) {
  // The third value tells the NT line from the older one, which is why 4.0 has two names. The
  // space in " B" is dropped, and an NT version without a name of its own is called "NT based".
  const std::pair<WindowsVersion, std::u16string> cases[] = {
      {{3, 11, false}, u"Windows 3.11"},          {{4, 0, false}, u"Windows 95 4.0"},
      {{4, 0, false, u" B"}, u"Windows 95B 4.0"}, {{4, 90, false}, u"Windows 98 4.90"},
      {{4, 0, true}, u"Windows NT 4.0"},          {{5, 0, true}, u"Windows 2000 5.0"},
      {{5, 2, true}, u"Windows XP 5.2"},          {{6, 0, true}, u"Windows Vista 6.0"},
      {{6, 1, true}, u"Windows 7 6.1"},           {{10, 0, true}, u"Windows NT based 10.0"},
  };
  for (const auto& [version, name] : cases) EXPECT_EQ(DescribeWindowsVersion(version), name);
}

// Windows' registry has the machine's own devices, and these keys are not a test's to change.
#ifndef _WIN32
TEST_F(Report, ListsTheRegistrysDevicesAndCreatesNoKeys) {
  const FReg port(RegistryRoot::LocalMachine, u"Hardware\\DeviceMap\\SCSI\\Scsi Port 1", true);
  port.SetString(u"Driver", u"atapi");
  // Any nonzero value such as 2 counts as on; the port and the ID come from the names of the keys.
  port.SetDWORD(u"DMAEnabled", 2);
  const FReg unit(port, u"Scsi Bus 0\\Target Id 1\\Logical Unit Id 0", true);
  unit.SetString(u"Type", u"CdRomPeripheral");
  unit.SetString(u"Identifier", u"ACME Writer");
  EXPECT_NE(DescribeNtDevices().find(u"CdRomPeripheral      : ACME Writer                      "
                                     u"atapi Port 1 ID 1  DMA: On \r\n"),
            std::u16string::npos);
  // Opened without the flag that creates keys, so it is valid only if describing the devices had
  // created it.
  EXPECT_FALSE(FReg(RegistryRoot::LocalMachine, u"System\\CurrentControlSet").IsValid());

  // HardWareKey leads from the list of present devices to the key below Enum. The description is
  // trimmed, a missing target stays empty, and each setting without a value is shown as "?".
  FReg(RegistryRoot::DynamicData, u"Config Manager\\Enum\\1", true).SetString(u"HardWareKey", u"K");
  const FReg device(RegistryRoot::LocalMachine, u"Enum\\K", true);
  device.SetString(u"Class", u"CDROM");
  device.SetString(u"DeviceDesc", u" Writer ");
  device.SetString(u"CurrentDriveLetterAssignment", u"E");
  device.SetValue(u"Disconnect", {platform::RegistryType::Binary, {1}});
  EXPECT_EQ(DescribeWindows9xDevices(),
            u"Writer (Target , E:): Autoinsert ?, DMA ?, Disconnect On, SyncDataXfer ?\r\n");
}
#endif

// The four escaped bytes are U+1F4BF, which takes two units in UTF-16, so a conversion unit by
// unit would spoil it. The separator line closes the record.
std::string Record(int number) {
  return "Bür\xF0\x9F\x92\xBF " + std::to_string(number) + "\r\nlog\r\n" +
         "====== *** VorxAPI, History File *** ======\r\n\r\n\r\n";
}

std::string History(int first, int last) {
  std::string history = "\xEF\xBB\xBF";
  for (int number = first; number <= last; ++number) history += Record(number);
  return history;
}

bool Append(int number) {
  // Both "\r\r\n" and a bare "\n" have to arrive in the file as "\r\n".
  return AppendHistoryLog(FormatStringW(u"Bür\U0001F4BF %d\r\r\nlog\r\n", number));
}

TEST_F(Report, ElevenLeaveTheLatestTenInTheHistory) {
  for (int number = 1; number <= 11; ++number) ASSERT_TRUE(Append(number));
  EXPECT_EQ(user_data_.Read("VorxHistory.log"), History(2, 11));

  // Half a surrogate pair has no UTF-8 form. iconv fails on invalid input, so the log must hold a
  // replacement for it. The listing then shows that no temporary file is left.
  ASSERT_TRUE(AppendHistoryLog(std::u16string{0xD800, u'\n'}));
  MustRun("iconv -f UTF-8 -t UTF-16 " + Quote(user_data_.Host("VorxHistory.log")));
  EXPECT_EQ(MustRun("find " + Quote(user_data_.Host()) + " -type f -printf %f"), "VorxHistory.log");
}

TEST_F(Report, AHistoryWrittenByOthersIsPutRight) {
  user_data_.Write("VorxHistory.log", History(1, 12));
  ASSERT_TRUE(Append(13));
  EXPECT_EQ(user_data_.Read("VorxHistory.log"), History(4, 13));

  // Far longer than ten reports, beyond 2 GiB, and not all of it records.
  const std::string path = Quote(user_data_.Host("VorxHistory.log"));
  // The file grows to 3 GiB with zero bytes, and twelve records follow without the byte order
  // mark, which substr(3) cuts off. Only the latest ten may remain after the append, and the mark
  // must be back at the start.
  MustRun("truncate -s 3G " + path + " && printf %s " + Quote(History(1, 12).substr(3)) + " >> " +
          path);
  ASSERT_TRUE(Append(13));
  EXPECT_EQ(user_data_.Read("VorxHistory.log"), History(4, 13));

  user_data_.Write("VorxHistory.log", "");
  ASSERT_TRUE(Append(1));
  EXPECT_EQ(user_data_.Read("VorxHistory.log"), History(1, 1));

  GetVorxAPI().settings().user_data_folder = user_data_.Path("missing");
  EXPECT_FALSE(Append(2));
}

}  // namespace
}  // namespace vorx::test
