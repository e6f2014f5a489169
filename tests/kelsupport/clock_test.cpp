/*
 * Runs stopwatches, events and a worker thread on test clocks, so that minutes pass without real
 * waiting and each time-out falls at a known moment.
 */
#include <gtest/gtest.h>

#include "foundation/time/stopwatch.h"
#include "support/threads/worker_thread.h"
#include "tests/support/test_clocks.h"

namespace vorx {
namespace {

using namespace std::chrono_literals;

TEST(Clock, AStopwatchRunsOnPastTheWrapOf32Bits) {
  test::JumpingClock clock;
  // A 32-bit millisecond count would wrap 11 ms after this start. The watch expires at exactly 60
  // s, not at 59 s, and a limit of 0 switches it off.
  clock.Advance(Milliseconds(UINT32_MAX - 10));
  const CStopwatch watch(1min), switched_off(0ms);
  EXPECT_FALSE(Event().Wait(59s));
  EXPECT_EQ(watch.Elapsed(), 59s);
  EXPECT_FALSE(watch.IsExpired());
  GetClock().SleepFor(1s);
  EXPECT_TRUE(watch.IsExpired());
  EXPECT_EQ(switched_off.Elapsed(), 0ms);
  EXPECT_FALSE(switched_off.IsExpired());
}

TEST(Clock, APollingThreadFollowsTheClockAndStopsAtOnce) {
  test::ManualClock clock;
  Event stop;
  int rounds = 0;
  WorkerThread poller(u"Poller", [&] {
    while (!stop.Wait(4s)) ++rounds;
  });
  ASSERT_TRUE(poller.StartThread());
  // The thread must be waiting again before each advance, or its next deadline would count from a
  // later time. In 10 s the 4 s wait runs out at 4 and 8, hence two rounds; Set ends the third
  // wait without another.
  clock.AwaitWaiters();
  for (int step = 0; step < 5; ++step) {
    clock.Advance(2s);
    clock.AwaitWaiters();
  }
  stop.Set();
  poller.WaitForThreadEnd();
  EXPECT_EQ(rounds, 2);
}

TEST(Clock, AnAutomaticEventLetsOneWaitThrough) {
  Event event(Event::Reset::Automatic);
  event.Set();
  // The successful wait itself resets the event.
  EXPECT_TRUE(event.Wait(0ms));
  EXPECT_FALSE(event.Wait(0ms));
}

}  // namespace
}  // namespace vorx
