#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The content of the about box: a heading, the product logo and the version lines of the
    client, the device service and the device's firmware. It takes no mouse clicks. */
class AboutComponent : public juce::Component
{
public:
    AboutComponent (juce::String heading, juce::String info);
    ~AboutComponent() override;

    void resized() override;
    void lookAndFeelChanged() override;

    /** The version lines of the box: the client's alone without a device, else also the device
        service's (the `version` of the device's parent) and the firmware's (the device's own). */
    static juce::String buildInfoText (const juce::String& clientVersion, const juce::ValueTree& deviceTree);

    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getInfoLabel() const noexcept { return infoLabel; }
    const juce::Drawable* getLogo() const noexcept { return logo.get(); }

    static constexpr int bottomMargin = 20;
    static constexpr int logoBand = 50;
    static constexpr int logoInset = 12;

private:
    void applyLookAndFeel();

    juce::Label titleLabel;
    juce::Label infoLabel;
    std::unique_ptr<juce::Drawable> logo;
    juce::Colour logoColour = juce::Colours::white;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
