// The Windows side of stop_signals.h: a console program is never stopped and resumed, so
// nothing is followed and nothing is ever counted.
#include "stop_signals.h"

namespace faro {

bool in_foreground(int /*fd*/) { return true; }

// A console program is never stopped and has one console: the one that shows its text.
int followed_console(int text, bool /*input_on_console*/) { return text; }

Shell shell_of(bool /*input_on_console*/, bool /*typed_there*/) { return Shell::kHere; }

StopSignals::StopSignals(int console) : console_(console) {}

StopSignals::~StopSignals() = default;

unsigned StopSignals::resumes() const { return 0; }

unsigned StopSignals::flushes() const { return 0; }

}  // namespace faro
