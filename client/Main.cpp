// The control client program: the application object over the client library.

#include "app/VexClientApplication.h"

START_JUCE_APPLICATION (VexClientApplication)
