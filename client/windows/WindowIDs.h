#pragma once

#include <juce_core/juce_core.h>

/** The properties and children of the client's window state, as stored in "state.xml". */
namespace UI::IDs
{
inline const juce::Identifier windowOpen{"windowOpen"};
inline const juce::Identifier windowX{"windowX"};
inline const juce::Identifier windowY{"windowY"};
inline const juce::Identifier windowWidth{"windowWidth"};
inline const juce::Identifier windowHeight{"windowHeight"};
inline const juce::Identifier Windows{"Windows"};
inline const juce::Identifier AlertSuppression{"AlertSuppression"};
inline const juce::Identifier Alert{"Alert"};
inline const juce::Identifier Name{"Name"};
inline const juce::Identifier Value{"Value"};
inline const juce::Identifier OutputSelected{"OutputSelected"};
inline const juce::Identifier OutputGroupSelected{"OutputGroupSelected"};
inline const juce::Identifier OutputTypeSelected{"OutputTypeSelected"};
} // namespace UI::IDs

/** The client's window identifiers and the bounds and theme keys of their saved state. Each
    identifier is also the type of the window's child of `Windows` in "state.xml". */
namespace Window::IDs
{
inline const juce::Identifier MainWindow{"MainWindow"};
inline const juce::Identifier MeteringWindow{"MeteringWindow"};
inline const juce::Identifier AboutWindow{"AboutWindow"};
inline const juce::Identifier MixerWindow{"MixerWindow"};
inline const juce::Identifier EqWindow{"EqWindow"};
inline const juce::Identifier theme{"theme"};

// The bounds keys are those of the window state.
using UI::IDs::windowHeight;
using UI::IDs::windowWidth;
using UI::IDs::windowX;
using UI::IDs::windowY;
} // namespace Window::IDs
