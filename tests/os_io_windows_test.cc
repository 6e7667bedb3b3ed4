// Unit tests of the Windows standard streams, on real handles. The tests named
// FdSinkOnAConsole need standard output to be a console: the console suite runs them on
// one, and the plain run of the unit tests leaves them out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "os_io.h"
#include "test_support.h"

namespace faro {
namespace {

using testing::Fd;

TEST(FdSink, BlockSuitsTheKindOfFile) {
  // A file on disk or a device other than a console takes large blocks, NUL among them;
  // a pipe takes blocks its reader can empty while the next is filled.
  char folder[MAX_PATH];
  char name[MAX_PATH];
  ASSERT_NE(::GetTempPathA(sizeof folder, folder), 0U);
  ASSERT_NE(::GetTempFileNameA(folder, "faro", 0, name), 0U);
  {
    const Fd file(::_open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600));
    ASSERT_GE(file.get(), 0);
    EXPECT_EQ(device_of(file.get()), Device::kOther);
    EXPECT_EQ(FdSink(file.get(), Device::kOther, {}).block_size(), FdSink::kFileBlock);
  }
  ::DeleteFileA(name);

  const Fd null(::_open("NUL", _O_WRONLY | _O_BINARY));
  ASSERT_GE(null.get(), 0);
  EXPECT_EQ(device_of(null.get()), Device::kOther);
  EXPECT_EQ(FdSink(null.get(), Device::kOther, {}).block_size(), FdSink::kFileBlock);

  int ends[2];
  ASSERT_EQ(::_pipe(ends, 4096, _O_BINARY), 0);
  const Fd reader(ends[0]);
  const Fd writer(ends[1]);
  EXPECT_EQ(device_of(writer.get()), Device::kOther);
  EXPECT_EQ(FdSink(writer.get(), Device::kOther, {}).block_size(), ByteSink::kPipeBlock);
}

TEST(FdSinkOnAConsole, CharacterFinishedOnAConsoleThatIsGoneFails) {
  // A piece that ends in a lead byte is held back until its trail byte comes, and then
  // goes out whole: the console shows "1カ2" on a line of its own. The second time, the
  // program has let go of its console in between, and the finished character cannot be
  // written: the write fails. What the test says goes out before that, and its result is
  // its exit status, which the console suite reads off the screen.
  ASSERT_EQ(device_of(kStdout), Device::kConsole);
  std::fflush(stdout);
  FdSink sink(kStdout, Device::kConsole, {});
  EXPECT_EQ(sink.block_size(), ByteSink::kPipeBlock);
  EXPECT_TRUE(sink.write("\r\n1\x83", 4));
  EXPECT_TRUE(
      sink.write("\x4a"
                 "2\r\n\x83",
                 5));
  ASSERT_TRUE(::FreeConsole());
  EXPECT_FALSE(sink.write("\x4a", 1));
}

TEST(FdSource, WhatIsTypedStaysWhereNoBreakComes) {
  // A console program on Windows is never stopped: nothing is thrown away, and the bytes
  // written to a pipe are read as they were written.
  int ends[2];
  ASSERT_EQ(::_pipe(ends, 4096, _O_BINARY), 0);
  const Fd reader(ends[0]);
  const Fd writer(ends[1]);
  ASSERT_EQ(::_write(writer.get(), "8 1\n", 4), 4);
  const StopSignals stops(-1);
  FdSource source(reader.get(), Device::kOther, stops, TypedAt::kElsewhere);
  source.discard_typed();
  char buffer[8];
  const Chunk chunk = source.read(buffer, sizeof buffer);
  EXPECT_EQ(chunk.read, Read::kBytes);
  EXPECT_EQ(std::string_view(buffer, chunk.size), "8 1\n");
}

}  // namespace
}  // namespace faro
