// faro's entry: the standard streams handed to the dialogue.
#include "dialogue.h"
#include "standard_streams.h"

int main() {
  faro::StandardStreams streams;
  return faro::run_dialogue(streams.in(), streams.out(), streams.err());
}
