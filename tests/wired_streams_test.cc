// Unit tests of the streams' wiring.
#include "wired_streams.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace faro {
namespace {

using testing::MemorySink;
using testing::MemorySource;

TEST(WiredStreams, EachArrangementFollowsItsConsole) {
  // Which output streams are on the console that shows faro's text, and whether the input
  // is typed there, its keyboard then given; what each then does.
  const struct {
    Console console;
    bool typed;              // the input is typed at the console
    bool out_unbuffered;     // a prompt goes out at once
    bool err_after_prompt;   // a complaint after a prompt starts a line of its own
    bool echo_after_prompt;  // a line typed after a prompt leaves it open for a line end
    bool echo_after_err;     // a line typed after a complaint's text leaves it open
  } cases[] = {
      // Nothing on a console: files and pipes get exactly their bytes.
      {{}, false, false, false, false, false},
      {{}, true, false, false, false, false},
      // Standard output a console, standard error elsewhere.
      {{.out_on_console = true}, false, true, false, true, false},
      {{.out_on_console = true}, true, true, false, false, false},
      // All on one console.
      {{.out_on_console = true, .err_on_console = true}, false, true, true, true, true},
      {{.out_on_console = true, .err_on_console = true}, true, true, true, false, false},
      // Standard output redirected: standard error's console is followed.
      {{.err_on_console = true}, false, false, false, false, true},
      {{.err_on_console = true}, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "out on console " << c.console.out_on_console << ", err on console "
                 << c.console.err_on_console << ", typed there " << c.typed);
    MemorySink out_sink;
    MemorySink err_sink;
    MemorySource keys({"8\n", "9\n"});
    testing::MemoryKeyboard keyboard;
    testing::MemoryJob job;
    Console console = c.console;
    console.keyboard = c.typed ? &keyboard : nullptr;
    console.job = &job;
    WiredStreams streams(keys, out_sink, err_sink, console);

    streams.out().write("prompt");
    EXPECT_EQ(out_sink.writes, c.out_unbuffered ? 1 : 0);
    // Standard error flushes standard output before it writes.
    streams.err().start_line();
    EXPECT_EQ(out_sink.bytes, "prompt");
    EXPECT_EQ(err_sink.bytes, c.err_after_prompt ? "\r\n" : "");

    // A line typed after the prompt, read and echoed.
    streams.out().write("prompt");
    EXPECT_EQ(streams.in().peek(), '8');
    streams.in().next();
    streams.in().next();
    streams.out().start_line();
    EXPECT_EQ(out_sink.bytes, std::string("promptprompt") + (c.echo_after_prompt ? "\r\n" : ""));

    // A line typed after text on standard error.
    err_sink.bytes.clear();
    streams.err().write("e");
    EXPECT_EQ(streams.in().peek(), '9');
    streams.err().start_line();
    EXPECT_EQ(err_sink.bytes, std::string("e") + (c.echo_after_err ? "\r\n" : ""));
  }
}

}  // namespace
}  // namespace faro
