// faro's entry: the standard streams handed to the dialogue.
#include "dialogue.h"
#include "os_io.h"
#include "standard_streams.h"

int main() {
  faro::use_binary_streams();
  // The streams hold their buffers, far larger than a small stack: they live in static
  // storage, made once before the dialogue starts.
  static faro::StandardStreams streams;
  return faro::run_dialogue(streams.in(), streams.out(), streams.err());
}
