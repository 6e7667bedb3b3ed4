// Unit tests of the operating system's standard streams, on real descriptors.
#include "os_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace faro {
namespace {

/// A descriptor that is closed when the test ends.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

TEST(FdSink, BlockSuitsTheKindOfFile) {
  // A file or a device takes large blocks; a pipe takes blocks its reader can empty while
  // the next is filled.
  std::FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(FdSink(::fileno(file)).block_size(), FdSink::kFileBlock);
  std::fclose(file);

  const Fd null(::open("/dev/null", O_WRONLY));
  ASSERT_GE(null.get(), 0);
  EXPECT_EQ(FdSink(null.get()).block_size(), FdSink::kFileBlock);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const Fd reader(ends[0]);
  const Fd writer(ends[1]);
  EXPECT_EQ(FdSink(writer.get()).block_size(), ByteSink::kPipeBlock);

  // A console gets each message at once, whatever the block: a small one will do.
  const Fd leader(::posix_openpt(O_RDWR | O_NOCTTY));
  ASSERT_GE(leader.get(), 0);
  ASSERT_EQ(::grantpt(leader.get()), 0);
  ASSERT_EQ(::unlockpt(leader.get()), 0);
  const Fd console(::open(::ptsname(leader.get()), O_RDWR | O_NOCTTY));
  ASSERT_GE(console.get(), 0);
  EXPECT_EQ(FdSink(console.get()).block_size(), ByteSink::kPipeBlock);
  EXPECT_GE(FdSink::kFileBlock, std::size_t{128} * 1024);
}

}  // namespace
}  // namespace faro
