#pragma once

#include "app/VexUndoManager.h"
#include "eqeditor/EqPanel.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/MessagePump.h"
#include "testing/gui/TestDevice.h"
#include "testing/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::test
{
/** An EQ editor of the setup page (or of the EQ window) on a flagship as the client holds it,
    with the device's output undo histories, a window's command map on an application command
    manager, and a clipboard. */
struct EqPanelFixture : ::testing::Test
{
    void SetUp() override { undoManagers->deviceUpdate (device.getDevice()); }

    void makePanel (bool window = false)
    {
        panel = std::make_unique<EqPanel> (window, !window, &commands, window);
        panel->setSize (1000, 600);
    }

    juce::ValueTree section (const juce::Identifier& type) const { return device.getSection (type); }
    juce::ValueTree roomCorrection (int output) const
    {
        return TestDevice::findIndexed (section (shared::IDs::RoomCorrection), shared::IDs::Channel, output);
    }
    juce::ValueTree output (int index) const
    {
        return TestDevice::findIndexed (section (shared::IDs::Outputs), shared::IDs::Channel, index);
    }
    juce::ValueTree band (int output, int index) const
    {
        return TestDevice::findIndexed (roomCorrection (output), shared::IDs::Band, index);
    }

    /** The direct `param` child of that name. */
    static juce::ValueTree param (juce::ValueTree tree, const juce::String& name)
    {
        return shared::ValueTreeHelpers::getParameter (tree, name, false);
    }

    static juce::var valueOf (juce::ValueTree tree, const juce::String& name)
    {
        return param (tree, name)[shared::IDs::value];
    }

    static void set (juce::ValueTree tree, const juce::String& name, const juce::var& value)
    {
        param (tree, name).setProperty (shared::IDs::value, value, nullptr);
    }

    /** The device's usual bands on an output: user slots unused (11) but 0 (1 kHz) and 1 (4 kHz),
        a low shelf on 16 and a high shelf on 18. */
    void shapeBands (int index) const
    {
        for (int i = 0; i < 20; ++i)
        {
            auto b = band (index, i);
            const int type = i == 0 || i == 1 ? 8 : i == 16 ? 4 : i == 18 ? 6 : 11;
            set (b, shared::IDs::filterType, type);
            set (b, shared::IDs::freq, i == 0 ? 1000 : i == 1 ? 4000 : i == 16 ? 100 : i == 18 ? 8000 : 1000);
            set (b, shared::IDs::gain, i == 1 ? 2.0 : 0.0);
            set (b, shared::IDs::quality, 1.0);
        }
    }

    void show (int index, CopiedState* clip = nullptr)
    {
        panel->setModel (device.getState(), output (0), index, device.getService(), clip);
    }

    /** A click on a button with those modifiers held, as the mouse makes it. A toggle button
        reads the modifiers JUCE holds as current rather than the event's. */
    static void click (juce::Button& button, juce::ModifierKeys modifiers = {})
    {
        const juce::ScopedValueSetter<juce::ModifierKeys> held (juce::ModifierKeys::currentModifiers, modifiers);
        const auto event = makeMouseEvent (button, button.getLocalBounds().getCentre().toFloat(), modifiers);
        auto& component = static_cast<juce::Component&> (button);
        component.mouseDown (event);
        component.mouseUp (event);
    }

    /** Lets the panel's animation run to its end. */
    void finishAnimation()
    {
        pumpUntil ([this] { return !panel->isAnimating(); });
        pumpFor (EqPanel::animationMs / 4);
    }

    std::unique_ptr<VexUndoManager> undoManagers{VexUndoManager::getInstance()};
    TestDevice device;
    juce::ApplicationCommandManager application;
    ComponentCommandManager commands{&application};
    CopiedState clipboard;
    std::unique_ptr<EqPanel> panel;
};
} // namespace corvane::test
