#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "contracts/drive/drive_lock_service.h"
#include "contracts/module_names.h"
#include "platform/module.h"
#include "platform/process.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

using enum DriveLockKind;
using enum DriveLockResult;

class DriveLock : public ::testing::Test {
 protected:
  std::unique_ptr<IDriveLockService> NewClient(const char* name) {
    IDriveLockService* service = nullptr;
    EXPECT_EQ(module_.Find<DriveLockerInitFunction>(kDriveLockerInitName)(name, kDriveLockVersion,
                                                                          &service),
              Ok);
    return std::unique_ptr<IDriveLockService>(service);
  }

  platform::Module module_ = platform::Module::Load(kDriveLockModule);
};

TEST_F(DriveLock, EitherKindBarsOthersUntilBothAreReleased) {
  SimulatedDrive first, second;
  auto burner = NewClient("Burner");
  const auto other = NewClient("Other");
  EXPECT_EQ(burner->Lock("CdRom0", Drive, nullptr), Ok);
  EXPECT_EQ(burner->Lock("cdrom0", Drive, nullptr), AlreadyHeld);
  EXPECT_EQ(burner->Lock("CdRom0", Burn, nullptr), Ok);
  EXPECT_EQ(burner->Unlock("CdRom0", Drive), Ok);
  EXPECT_EQ(burner->Unlock("CdRom0", Drive), NotLocked);

  DriveLockHolder holder;
  EXPECT_EQ(other->Lock("CdRom0", Drive, &holder), HeldByOther);
  EXPECT_EQ(holder.name, "Burner");
  EXPECT_EQ(holder.id, platform::CurrentProcessId());
  EXPECT_EQ(other->Unlock("CdRom0", Burn), NotLocked);
  EXPECT_EQ(other->Lock("CdRom1", Burn, &holder), Ok);
  EXPECT_EQ(holder.name, "");
  EXPECT_EQ(other->Lock("CdRom2", Drive, nullptr), Failed);
  EXPECT_EQ(other->Lock("../CdRom0", Drive, nullptr), InvalidArgument);

  std::thread([&] { EXPECT_EQ(burner->Unlock("CdRom0", Burn), Ok); }).join();
  EXPECT_EQ(other->Lock("CdRom0", Drive, nullptr), Ok);
  EXPECT_EQ(other->Unlock("CdRom0", Drive), Ok);
  EXPECT_EQ(burner->Lock("CdRom0", Burn, nullptr), Ok);
  burner.reset();
  EXPECT_EQ(other->Lock("CdRom0", Drive, nullptr), Ok);
}

// The other process of the next test. It dies holding whatever it got.
TEST_F(DriveLock, DISABLED_Child) {
  DriveLockHolder holder;
  const DriveLockResult result = NewClient("Child").release()->Lock("CdRom0", Burn, &holder);
  std::printf("result %d, holder '%s'\n", static_cast<int>(result), holder.name.c_str());
  std::fflush(stdout);
  std::_Exit(0);
}

TEST_F(DriveLock, ExcludesAnotherProcessAndOutlivesNone) {
  SimulatedDrive drive;
  const std::string child = SimulatedDrive::Environment() + Program("drivelock_test") +
                            " --gtest_also_run_disabled_tests --gtest_filter=*Child";
  const auto parent = NewClient("Parent");
  EXPECT_NE(MustRun(child).find("result 0, holder ''"), std::string::npos);
  EXPECT_EQ(parent->Lock("CdRom0", Drive, nullptr), Ok);
  EXPECT_NE(MustRun(child).find("result 5020, holder 'Parent'"), std::string::npos);
}

TEST_F(DriveLock, KeepsSuppliedData) {
  struct : IDriveDataRetriever {
    DriveLockResult GetData(uint32_t id, void* buffer, uint32_t, uint32_t* size) override {
      if (buffer) std::copy_n("abc", 3, static_cast<char*>(buffer));
      *size = 3;
      return id == 7 ? Ok : NoData;
    }
  } retriever;
  const auto client = NewClient("Client");
  EXPECT_EQ(client->SupplyData(7, retriever), Ok);
  EXPECT_EQ(client->SupplyData(8, retriever), NoData);

  std::unique_ptr<IDriveDataRetriever> object;
  EXPECT_EQ(client->GetDataObject(8, object), NoData);
  ASSERT_EQ(client->GetDataObject(7, object), Ok);
  char text[3] = {};
  uint32_t size = 0;
  EXPECT_EQ(object->GetData(7, text, 2, &size), Ok);
  EXPECT_EQ(std::string(text, size), "ab");
}

}  // namespace
}  // namespace vorx::test
