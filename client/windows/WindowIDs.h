#pragma once

#include <juce_core/juce_core.h>

/** The client's window identifiers and the bounds and theme keys of their saved state. Each
    identifier is also the type of the window's child of `Windows` in "state.xml". */
namespace Window::IDs
{
#define WINDOW_ID(name) static const juce::Identifier name (#name);
WINDOW_ID (MainWindow)
WINDOW_ID (MeteringWindow)
WINDOW_ID (AboutWindow)
WINDOW_ID (MixerWindow)
WINDOW_ID (EqWindow)
WINDOW_ID (windowWidth)
WINDOW_ID (windowHeight)
WINDOW_ID (windowX)
WINDOW_ID (windowY)
WINDOW_ID (theme)
#undef WINDOW_ID
} // namespace Window::IDs

/** The properties and children of the client's window state, as stored in "state.xml". */
namespace UI::IDs
{
#define UI_WINDOW_ID(name) static const juce::Identifier name (#name);
UI_WINDOW_ID (windowOpen)
UI_WINDOW_ID (windowX)
UI_WINDOW_ID (windowY)
UI_WINDOW_ID (windowWidth)
UI_WINDOW_ID (windowHeight)
UI_WINDOW_ID (Windows)
UI_WINDOW_ID (AlertSuppression)
UI_WINDOW_ID (Alert)
UI_WINDOW_ID (Name)
UI_WINDOW_ID (Value)
UI_WINDOW_ID (OutputSelected)
UI_WINDOW_ID (OutputGroupSelected)
UI_WINDOW_ID (OutputTypeSelected)
#undef UI_WINDOW_ID
} // namespace UI::IDs
