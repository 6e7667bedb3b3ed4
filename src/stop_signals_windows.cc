// The Windows side of stop_signals.h: a console program is never stopped and resumed, so
// nothing is followed and nothing is ever counted.
#include "stop_signals.h"

namespace faro {

bool in_foreground(int /*fd*/) { return true; }

StopSignals::StopSignals(int console) : console_(console) {}

StopSignals::~StopSignals() = default;

unsigned StopSignals::resumes() const { return 0; }

unsigned StopSignals::flushes() const { return 0; }

}  // namespace faro
