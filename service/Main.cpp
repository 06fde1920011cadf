// The device service program: the application object over the service library.

#include "Application/CorvaneDeviceManagerApplication.h"

START_JUCE_APPLICATION (CorvaneDeviceManagerApplication)
