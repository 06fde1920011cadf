// The end-to-end test host: the device service's application over simulated USB devices.

#include "ServiceHostApplication.h"

START_JUCE_APPLICATION (corvane::test::ServiceHostApplication)
