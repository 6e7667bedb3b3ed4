// Unit tests of the process's stop signals: what they set up, what they put back, that one
// follows at a time, and that each owner counts from zero.
#include "stop_signals.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "test_support.h"

namespace {

/// How many of the next calls of pthread_sigmask fail, and how many have failed so far.
std::atomic<int> masks_to_fail{0};
std::atomic<int> masks_failed{0};

}  // namespace

// This program's pthread_sigmask, which the StopSignals under test call: it fails with
// EINVAL while masks_to_fail says so, and is the C library's otherwise.
extern "C" int pthread_sigmask(int how, const sigset_t* mask, sigset_t* old) {
  static const auto real = reinterpret_cast<int (*)(int, const sigset_t*, sigset_t*)>(
      ::dlsym(RTLD_NEXT, "pthread_sigmask"));
  if (masks_to_fail > 0) {
    --masks_to_fail;
    ++masks_failed;
    return EINVAL;
  }
  return real(how, mask, old);
}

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

/// What the child of EachOwnerCountsFromZero exits with: 0 when both owners counted right.
enum OwnerFault {
  kNotFollowing = 10,   // + the owner: it did not follow the stops
  kEarlierCounts = 20,  // + the owner: it began with a count it had not made
  kWrongCount = 30,     // + the owner: it counted other than the one Ctrl-Z
};

TEST(StopSignals, EachOwnerCountsFromZero) {
  // Ctrl-Z typed at a console whose session no shell controls stops nothing, and counts
  // as a flush. A child leads a session of its own on a pseudo-terminal, and two owners
  // follow its stops in turn, each while one Ctrl-Z is typed: each counts its own alone.
  const int leader = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(leader, 0);
  const testing::Fd terminal(leader);
  ASSERT_EQ(::grantpt(leader), 0);
  ASSERT_EQ(::unlockpt(leader), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const testing::Fd ready_reader(ready[0]);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A child that the test cannot reach any more ends by itself.
    ::alarm(30);
    if (::setsid() < 0) ::_exit(1);
    // Opened by the leader of a session without one, the terminal becomes its console.
    const int console = ::open(::ptsname(leader), O_RDWR);
    if (console < 0) ::_exit(2);
    for (int owner = 0; owner < 2; ++owner) {
      const StopSignals stops(console);
      if (!stops.following()) ::_exit(kNotFollowing + owner);
      if (stops.flushes() != 0 || stops.resumes() != 0) ::_exit(kEarlierCounts + owner);
      if (::write(ready[1], "r", 1) != 1) ::_exit(3);
      // The handler's signal ends the wait, if it has not come before it.
      while (stops.flushes() == 0) ::ppoll(nullptr, 0, nullptr, stops.wait_mask());
      if (stops.flushes() != 1 || stops.resumes() != 0) ::_exit(kWrongCount + owner);
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  for (int owner = 0; owner < 2; ++owner) {
    pollfd entry{ready_reader.get(), POLLIN, 0};
    char byte = 0;
    if (::poll(&entry, 1, 20000) != 1 || ::read(ready_reader.get(), &byte, 1) != 1) {
      ::kill(child, SIGKILL);
      ADD_FAILURE() << "owner " << owner << " never followed";
      break;
    }
    ASSERT_EQ(::write(leader, "\x1a", 1), 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StopSignals, AFailedMaskLeavesTheSignalsToTheNext) {
  // The mask cannot be set: nothing is followed, nothing changed, and the next one, made
  // while the first still lives, follows the stops.
  masks_failed = 0;
  masks_to_fail = 1;
  const StopSignals failed(STDOUT_FILENO);
  masks_to_fail = 0;
  ASSERT_EQ(masks_failed, 1);
  EXPECT_FALSE(failed.following());
  EXPECT_FALSE(held_back(SIGCONT));
  const StopSignals next(STDOUT_FILENO);
  EXPECT_TRUE(next.following());
  EXPECT_TRUE(held_back(SIGCONT));
}

TEST(StopSignals, SigtstpIgnoredOrHeldBackIsCaughtAndLetThroughTheWait) {
  // Started with SIGTSTP ignored, or held back by the mask, the program is not to be
  // stopped by it, but a Ctrl-Z is still to be seen: it is caught, and the wait lets it
  // through; afterwards it is ignored or held back again.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTSTP, &ignore, &before), 0);
  {
    const StopSignals stops(STDOUT_FILENO);
    ASSERT_TRUE(stops.following());
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGTSTP, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, SIG_IGN);
    EXPECT_NE(now.sa_handler, SIG_DFL);
    EXPECT_GE(stops.wake_fd(), 0);
  }
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGTSTP, &before, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigset_t tstp{};
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &tstp, nullptr), 0);
  {
    const StopSignals stops(STDOUT_FILENO);
    ASSERT_TRUE(stops.following());
    EXPECT_TRUE(held_back(SIGTSTP));
    EXPECT_EQ(sigismember(stops.wait_mask(), SIGTSTP), 0);
  }
  EXPECT_TRUE(held_back(SIGTSTP));
  ASSERT_EQ(::pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr), 0);
}

TEST(StopSignals, OneThatFollowsNothingLeavesTheOwnersSignalsAsTheyAre) {
  // Gone, the second puts back nothing: the owner's handlers and mask stay, and the owner
  // is still the one that follows, so that a third follows nothing either.
  const int signals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
  const StopSignals owner(STDOUT_FILENO);
  ASSERT_TRUE(owner.following());
  struct sigaction owned[4] = {};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(::sigaction(signals[i], nullptr, &owned[i]), 0);
  {
    const StopSignals second(STDOUT_FILENO);
    EXPECT_FALSE(second.following());
  }
  for (int i = 0; i < 4; ++i) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(signals[i], nullptr, &now), 0);
    EXPECT_EQ(now.sa_sigaction, owned[i].sa_sigaction) << signals[i];
    EXPECT_NE(now.sa_handler, SIG_DFL) << signals[i];
  }
  EXPECT_TRUE(held_back(SIGCONT));
  const StopSignals third(STDOUT_FILENO);
  EXPECT_FALSE(third.following());
}

TEST(StopSignals, OneThatFollowsNothingCountsNoResumesWhileAnotherOwnsThem) {
  // A child in a process group of its own, which its parent here, in another group of the
  // same session, keeps from being orphaned, so that a stop signal stops it: it stops
  // itself while two StopSignals live, and is resumed. The owner counts the resume; the
  // one that follows nothing counts none. The child's exit status tells which check failed.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The parent's deadline holds for the child too.
    ::alarm(30);
    if (::setpgid(0, 0) != 0) ::_exit(10);
    const StopSignals owner(STDOUT_FILENO);
    const StopSignals other(STDOUT_FILENO);
    if (!owner.following() || other.following()) ::_exit(11);
    ::raise(SIGTSTP);
    if (owner.resumes() != 1) ::_exit(12);
    if (other.resumes() != 0 || other.flushes() != 0) ::_exit(13);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the child did not stop: status " << status;
  ASSERT_EQ(::kill(child, SIGCONT), 0);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace faro
