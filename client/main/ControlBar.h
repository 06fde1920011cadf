#pragma once

#include "values/ValueModelService.h"
#include "widgets/AccessibleTextButton.h"
#include "widgets/ParameterIconButton.h"
#include "widgets/ParameterTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The strip across the top of the main window: the product logo, the light/dark theme button,
    the maker's logo in the middle and, on the right, SPEAKERS, BYPASS, MIXER and SYSTEM. The main
    component installs the click handlers of the theme button, SPEAKERS and SYSTEM; BYPASS follows
    the device's room-correction bypass and MIXER opens the mixer window. Message thread. */
class ControlBar : public juce::Component
{
public:
    ControlBar();
    ~ControlBar() override;

    /** Binds BYPASS and shows MIXER for a device with a mixer, from the device's `State`; a
        `State` without `RoomCorrection` changes nothing. */
    void setModel (juce::ValueTree state, std::shared_ptr<shared::ValueModelService> service);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::DrawableButton& getThemeButton() noexcept { return themeButton; }
    AccessibleTextButton& getSystemButton() noexcept { return systemButton; }
    AccessibleTextButton& getSpeakersButton() noexcept { return speakersButton; }
    ParameterTextButton& getBypassButton() noexcept { return bypassButton; }
    ParameterIconButton& getMixerButton() noexcept { return mixerButton; }

    /** Where the logos are drawn, and the colour they are drawn in now. */
    juce::Rectangle<float> getMakerLogoArea() const noexcept { return makerLogoArea; }
    juce::Rectangle<float> getProductLogoArea() const noexcept { return productLogoArea; }
    juce::Colour getLogoColour() const noexcept { return logoColour; }

    /** The theme button's image, drawn in the logos' colour. */
    juce::Drawable* getThemeImage() const noexcept { return themeImage.get(); }

    /** The radio group of SPEAKERS and SYSTEM. */
    static constexpr int viewRadioGroup = 1;

    /** The widest a right-hand button gets. */
    static constexpr int maxButtonWidth = 120;

private:
    juce::DrawableButton themeButton{"LightDarkButton", juce::DrawableButton::ImageFitted};
    AccessibleTextButton systemButton{"SYSTEM"};
    ParameterTextButton bypassButton{"BYPASS"};
    AccessibleTextButton speakersButton{"SPEAKERS"};
    ParameterIconButton mixerButton{"MIXER"};
    std::unique_ptr<juce::Drawable> makerLogo;
    std::unique_ptr<juce::Drawable> productLogo;
    std::unique_ptr<juce::Drawable> themeImage;
    juce::Colour logoColour{juce::Colours::white};
    juce::Rectangle<float> makerLogoArea, productLogoArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlBar)
};
