// The control client program: the application object over the client library.

#include "app/VexClientApplication.h"
#include "process/StandardSlots.h"

CORVANE_FILL_CLOSED_STANDARD_SLOTS_AT_START
START_JUCE_APPLICATION (VexClientApplication)
