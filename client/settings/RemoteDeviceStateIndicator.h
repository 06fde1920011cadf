#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One remote client in the remotes page's lists: its name, a tick while it is connected, and an
    info button whose alert offers to forget (approved) or unblock (blocked) the client, which
    removes its entry from the state file. Message thread only. */
class RemoteDeviceStateIndicator : public juce::Component
{
public:
    RemoteDeviceStateIndicator (const juce::String& name, const juce::String& ipAddress, bool accepted, bool connected);
    ~RemoteDeviceStateIndicator() override;

    /** Asks, through the client's alert service, whether to remove the entry of this address. */
    void showMoveDialogue();

    const juce::String& getDeviceName() const noexcept { return name; }
    const juce::String& getIpAddress() const noexcept { return ipAddress; }
    bool isAccepted() const noexcept { return accepted; }
    bool showsConnectedIcon() const noexcept { return connectedIcon != nullptr; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Label nameLabel;
    juce::DrawableButton infoButton{"Info Button", juce::DrawableButton::ImageFitted};
    juce::Rectangle<int> connectedIconArea;

    /** The name's colour as wished; drawn in the nearest shade readable on the page. */
    static constexpr juce::uint32 nameColour = 0xff757575;

private:
    void updateInfoIcon();

    juce::String name, ipAddress;
    bool accepted;
    std::unique_ptr<juce::Drawable> connectedIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteDeviceStateIndicator)
};
