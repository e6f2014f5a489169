#include <gtest/gtest.h>

#include <future>

#include "foundation/reference_counter.h"
#include "foundation/threads/portable_thread.h"
#include "foundation/threads/sync_objects.h"

namespace vorx {
namespace {

constexpr Milliseconds kNoWait{0};

bool AnotherThreadCanLock(SyncObject& object) {
  return std::async(std::launch::async, [&] { return SingleLock(&object, false).Lock(kNoWait); })
      .get();
}

TEST(SyncObjects, AFailedWaitHoldsAndReleasesNothing) {
  Semaphore semaphore(1, 2);
  {
    const SingleLock holder(&semaphore);
    EXPECT_FALSE(AnotherThreadCanLock(semaphore));
    EXPECT_FALSE(semaphore.Lock(kNoWait));
  }
  EXPECT_TRUE(semaphore.Unlock());
  EXPECT_FALSE(semaphore.Unlock());
  EXPECT_FALSE(SingleLock(nullptr).IsLocked());
}

TEST(SyncObjects, MutexesOfOneNameAreOneRecursiveMutex) {
  CWindowsMutex owner(true, u"VorxTestMutex"), twin(true, u"VorxTestMutex"), unnamed;
  EXPECT_TRUE(AnotherThreadCanLock(unnamed));
  EXPECT_TRUE(twin.Lock(kNoWait) && twin.Unlock());
  EXPECT_FALSE(AnotherThreadCanLock(twin));
  EXPECT_TRUE(owner.Unlock());
  EXPECT_FALSE(owner.Unlock());
  EXPECT_TRUE(AnotherThreadCanLock(twin));
}

TEST(PortableThread, ASuspendedThreadRunsOnceResumed) {
  CThread* seen = nullptr;
  const auto routine = [&] {
    seen = CThread::GetCurrentThreadObject();
    return 42;
  };
  const std::shared_ptr<CThread> thread = CThread::Create(routine, 0, /*suspended=*/true);
  EXPECT_TRUE(thread->SetPriority(-1));
  EXPECT_FALSE(thread->GetExitCode());
  EXPECT_EQ(seen, nullptr);
  thread->Resume();
  EXPECT_EQ(thread->GetExitCode(kWaitForever), 42);
  EXPECT_EQ(seen, thread.get());
  EXPECT_EQ(CThread::GetCurrentThreadObject(), nullptr);
}

TEST(ReferenceCounter, DeletesAtZeroOnlyWhenBuiltTo) {
  struct Counted : CReferenceCounter {
    std::shared_ptr<int> token = std::make_shared<int>();
  };
  auto* shared = new Counted;
  const std::weak_ptr<int> alive = shared->token;
  EXPECT_EQ(shared->AddRef(), 2);
  EXPECT_EQ(shared->Release(), 1);
  EXPECT_FALSE(alive.expired());
  EXPECT_EQ(shared->Release(), 0);
  EXPECT_TRUE(alive.expired());

  CReferenceCounter member(false);
  EXPECT_EQ(member.Release() + member.Release(), 0);
  EXPECT_EQ(member.GetReferenceCount(), 0);
}

}  // namespace
}  // namespace vorx
