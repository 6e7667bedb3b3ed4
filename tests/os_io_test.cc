// Unit tests of the operating system's standard streams, on real descriptors.
#include "os_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace faro {
namespace {

using testing::Fd;

TEST(FdSink, BlockSuitsTheKindOfFile) {
  // A file or a device takes large blocks; a pipe or a socket a Linux pipe's whole 64 KiB.
  std::FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(device_of(::fileno(file)), Device::kOther);
  EXPECT_EQ(FdSink(::fileno(file), Device::kOther, {}).block_size(), FdSink::kFileBlock);
  std::fclose(file);

  const Fd null(::open("/dev/null", O_WRONLY));
  ASSERT_GE(null.get(), 0);
  EXPECT_EQ(device_of(null.get()), Device::kOther);
  EXPECT_EQ(FdSink(null.get(), Device::kOther, {}).block_size(), FdSink::kFileBlock);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const Fd reader(ends[0]);
  const Fd writer(ends[1]);
  EXPECT_EQ(device_of(writer.get()), Device::kOther);
  EXPECT_EQ(FdSink(writer.get(), Device::kOther, {}).block_size(), 64U * 1024);

  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  const Fd one(sockets[0]);
  const Fd other(sockets[1]);
  EXPECT_EQ(FdSink(one.get(), Device::kOther, {}).block_size(), 64U * 1024);

  // A console gets each message at once, whatever the block: a small one will do.
  const Fd leader(::posix_openpt(O_RDWR | O_NOCTTY));
  ASSERT_GE(leader.get(), 0);
  ASSERT_EQ(::grantpt(leader.get()), 0);
  ASSERT_EQ(::unlockpt(leader.get()), 0);
  const Fd console(::open(::ptsname(leader.get()), O_RDWR | O_NOCTTY));
  ASSERT_GE(console.get(), 0);
  EXPECT_EQ(device_of(console.get()), Device::kConsole);
  EXPECT_EQ(FdSink(console.get(), Device::kConsole, {}).block_size(), ByteSink::kPipeBlock);
}

TEST(FdSink, CharacterFinishedOnAConsoleThatHungUpFails) {
  // A piece that ends in a lead byte is held back until its trail byte comes, and then
  // goes out whole; the second time, the console hangs up in between, and the finished
  // character cannot be written: the write fails.
  const int leader = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(leader, 0);
  ASSERT_EQ(::grantpt(leader), 0);
  ASSERT_EQ(::unlockpt(leader), 0);
  const Fd console(::open(::ptsname(leader), O_RDWR | O_NOCTTY));
  ASSERT_GE(console.get(), 0);
  FdSink sink(console.get(), Device::kConsole, {});
  EXPECT_TRUE(sink.write("1\x83", 2));
  EXPECT_TRUE(
      sink.write("\x4a"
                 "2\x83",
                 3));
  // What arrives is in the console's character set; its ASCII is ASCII in every one.
  std::string shown;
  while (shown.find('2') == std::string::npos) {
    char bytes[16];
    const ssize_t count = ::read(leader, bytes, sizeof bytes);
    ASSERT_GT(count, 0);
    shown.append(bytes, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(shown.front(), '1');
  EXPECT_EQ(shown.back(), '2');
  ::close(leader);
  EXPECT_FALSE(sink.write("\x4a", 1));
  EXPECT_EQ(errno, EIO);
}

}  // namespace
}  // namespace faro
