#pragma once

#include "EqPanelFixture.h"
#include "panels/SetupPanel.h"
#include "windows/WindowIDs.h"

namespace corvane::test
{
/** The setup panel on a device as the client holds it (the flagship unless told otherwise), with
    the main window's UI state, the device's output histories and a clipboard. */
struct SetupPanelFixture
{
    explicit SetupPanelFixture (DeviceTreeBuilder::Model model = DeviceTreeBuilder::Model::flagship)
        : device (model)
    {
        undoManagers->deviceUpdate (device.getDevice());
        panel = std::make_unique<SetupPanel> (ui, &commands);
        panel->setSize (600, 465);
    }

    SpeakerSetup& speaker() { return panel->getSpeakerSetup(); }
    ProfileSetup& profile() { return panel->getProfileSetup(); }

    void bind() { panel->setModel (device.getState(), device.getService(), &clipboard); }

    /** Selects an output as the room view does: its group first. */
    void select (int output, int group = 4)
    {
        ui.setProperty (UI::IDs::OutputGroupSelected, group, nullptr);
        ui.setProperty (UI::IDs::OutputSelected, output, nullptr);
    }

    juce::ValueTree output (int index) const
    {
        return TestDevice::findIndexed (device.getSection (shared::IDs::Outputs), shared::IDs::Channel, index);
    }
    juce::ValueTree roomCorrection (int index) const
    {
        return TestDevice::findIndexed (device.getSection (shared::IDs::RoomCorrection), shared::IDs::Channel, index);
    }

    std::unique_ptr<VexUndoManager> undoManagers{VexUndoManager::getInstance()};
    TestDevice device;
    juce::ApplicationCommandManager application;
    ComponentCommandManager commands{&application};
    CopiedState clipboard;
    juce::ValueTree ui{Window::IDs::MainWindow};
    std::unique_ptr<SetupPanel> panel;
};
} // namespace corvane::test
