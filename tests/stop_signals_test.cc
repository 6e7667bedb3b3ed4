// Unit tests of the process's stop signals: what they set up, what they put back, and that
// one follows at a time.
#include "stop_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace faro {
namespace {

/// Whether `signal` is held back by the calling thread's mask.
bool held_back(int signal) {
  sigset_t mask{};
  EXPECT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &mask), 0);
  return sigismember(&mask, signal) == 1;
}

TEST(StopSignals, FollowOnlyWhileTheyLiveAndPutBackWhatWasThere) {
  // While they follow the stops of a console, the stop signals are caught and SIGCONT
  // waits; afterwards the actions and the mask are as they were, SIGTTOU ignored included.
  const int signals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before_ttou {};
  ASSERT_EQ(::sigaction(SIGTTOU, &ignore, &before_ttou), 0);
  struct sigaction before[4] = {};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(::sigaction(signals[i], nullptr, &before[i]), 0);
  ASSERT_FALSE(held_back(SIGCONT));
  {
    const StopSignals stops(STDOUT_FILENO);
    EXPECT_TRUE(stops.following());
    for (const int signal : {SIGTSTP, SIGTTIN, SIGCONT}) {
      struct sigaction now {};
      ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
      EXPECT_NE(now.sa_handler, SIG_DFL) << signal;
      EXPECT_NE(now.sa_handler, SIG_IGN) << signal;
    }
    struct sigaction ttou {};
    ASSERT_EQ(::sigaction(SIGTTOU, nullptr, &ttou), 0);
    EXPECT_EQ(ttou.sa_handler, SIG_IGN);
    EXPECT_TRUE(held_back(SIGCONT));
    EXPECT_EQ(sigismember(stops.wait_mask(), SIGCONT), 0);
  }
  for (int i = 0; i < 4; ++i) {
    struct sigaction after {};
    ASSERT_EQ(::sigaction(signals[i], nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << signals[i];
  }
  EXPECT_FALSE(held_back(SIGCONT));
  ASSERT_EQ(::sigaction(SIGTTOU, &before_ttou, nullptr), 0);
}

TEST(StopSignals, OneFollowsAtATime) {
  // A second would save the first's handlers as the ones from before, and put them back
  // while the first still follows: it follows nothing, and counts nothing.
  {
    StopSignals first(STDOUT_FILENO);
    const StopSignals second(STDOUT_FILENO);
    EXPECT_TRUE(first.following());
    EXPECT_FALSE(second.following());
    EXPECT_EQ(second.resumes(), 0U);
    EXPECT_EQ(second.flushes(), 0U);
  }
  // Once the first is gone, the stops can be followed again.
  const StopSignals again(STDOUT_FILENO);
  EXPECT_TRUE(again.following());
  EXPECT_TRUE(held_back(SIGCONT));
}

}  // namespace
}  // namespace faro
