// The device service program: the application object over the service library.

#include "Application/CorvaneDeviceManagerApplication.h"
#include "process/StandardSlots.h"

CORVANE_FILL_CLOSED_STANDARD_SLOTS_AT_START
START_JUCE_APPLICATION (CorvaneDeviceManagerApplication)
