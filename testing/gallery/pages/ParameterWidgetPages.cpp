// The parameter widgets bound to the flagship test tree, and the small display widgets.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "lookandfeel/BinaryData.h"
#include "model/IDs.h"
#include "testing/gui/TestDevice.h"
#include "widgets/BannerComponent.h"
#include "widgets/ClockStatusIndicator.h"
#include "widgets/ExtendedDrawableButton.h"
#include "widgets/GroupComponentWithContent.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterIconButton.h"
#include "widgets/ParameterLabel.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextEditor.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using test::TestDevice;

// Decodes the given number of bytes as UTF-8 text, since the button APIs below take SVG markup as
// a string.
juce::String svgText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

/** Holds the device the page's widgets are bound to; a base so that it outlives the grid's cells. */
struct DeviceHolder
{
    TestDevice device;
    // The trees below are initialised in declaration order after device, so each one reads an
    // already-built device.
    juce::ValueTree outputs = device.getSection (IDs::Outputs);
    juce::ValueTree master = TestDevice::findIndexed (outputs, IDs::Channel, 0);
    juce::ValueTree room = device.getSection (IDs::RoomCorrection);
    // A standalone param tree that is not attached to the device. Its name and value are set in
    // the page constructor.
    juce::ValueTree address{IDs::param};
};

// DeviceHolder is listed before GalleryGrid, so it is constructed first and destroyed last.
class ParameterWidgetPage : private DeviceHolder, public GalleryGrid
{
public:
    ParameterWidgetPage()
        : GalleryGrid (4, 180, 130)
    {
        auto service = device.getService();
        auto left = TestDevice::findIndexed (room, IDs::Channel, 1);
        // Band 5 of room-correction channel 1.
        auto band = TestDevice::findIndexed (left, IDs::Band, 5);
        auto speaker = TestDevice::findIndexed (outputs, IDs::Channel, 1);

        addSlider (TestDevice::findParam (master, IDs::volume), "volume -128 to 0 dB", false);
        addSlider (TestDevice::findParam (speaker, IDs::trim), "trim -12 to +12 dB", false);
        // Only the frequency slider asks for the frequency display range.
        addSlider (TestDevice::findParam (band, IDs::freq), "frequency 20 to 20k Hz", true);
        addSlider (TestDevice::findParam (TestDevice::findIndexed (outputs, IDs::Channel, 17), IDs::volume),
                   "headphone taper", false);

        auto mute = TestDevice::findParam (master, IDs::mute);
        // Set before the button is built, so it opens in its "MUTED" state. DIM keeps the value
        // the tree already holds.
        mute.setProperty (IDs::value, 1, nullptr);
        add (std::make_unique<ParameterTextButton> ("MUTE", mute, service, "MUTED", "MUTE"), "toggle on: MUTED");
        add (std::make_unique<ParameterTextButton> ("DIM", TestDevice::findParam (master, IDs::dim), service, "DIMMED",
                                                    "DIM"),
             "toggle off: DIM");

        auto mono = TestDevice::findParam (room.getChildWithName (IDs::MasterInput), IDs::mono);
        auto polarity = TestDevice::findParam (room.getChildWithName (IDs::MasterInput), IDs::polarity);
        // Polarity is switched on and mono is left as built. Each parameter drives two icon
        // buttons, one enabled and one disabled.
        polarity.setProperty (IDs::value, 1, nullptr);
        addIcon (polarity, svgText (BinaryData::PolarityIcon_svg, BinaryData::PolarityIcon_svgSize), true, "icon on");
        addIcon (mono, svgText (BinaryData::MonoIcon_svg, BinaryData::MonoIcon_svgSize), true, "icon off");
        addIcon (mono, svgText (BinaryData::MonoIcon_svg, BinaryData::MonoIcon_svgSize), false, "icon off disabled");
        addIcon (polarity, svgText (BinaryData::PolarityIcon_svg, BinaryData::PolarityIcon_svgSize), false,
                 "icon on disabled");

        auto clock = TestDevice::findParam (device.getSection (IDs::System), IDs::currentClockSource);
        clock.setProperty (IDs::value, 3, nullptr);
        // add returns the new cell's component, so its size can be set after the grid has placed
        // it.
        add (std::make_unique<ParameterComboBox> (clock, service), "combo: clock source").setSize (160, 28);
        add (std::make_unique<ParameterLabel> (clock, service, true), "label: value name");

        auto profile = TestDevice::findIndexed (device.getSection (IDs::Profiles), IDs::Profile, 0);
        auto profileName = TestDevice::findParam (profile, IDs::ProfileName);
        // Gives the label a name to show in place of whatever the test tree holds.
        profileName.setProperty (IDs::value, "PROFILE 1", nullptr);
        add (std::make_unique<ParameterLabel> (profileName, service, false), "label: profile name");

        // A text param holding an address, as the renderer's custom target does.
        address.setProperty (IDs::name, IDs::customTargetAddress, nullptr);
        // The editor is bound to the standalone address tree, so its edits never reach the device.
        address.setProperty (IDs::value, "127.0.0.1", nullptr);
        add (std::make_unique<ParameterTextEditor> (address, service), "text editor: address");

        // Called once, after the last cell has been added.
        fitToContent();
    }

private:
    void addSlider (const juce::ValueTree& param, const juce::String& caption, bool frequency)
    {
        auto slider = std::make_unique<ParameterSlider>();
        // Set before the parameter is bound.
        slider->setDisplayFreqRange (frequency);
        slider->setParameter (param, device.getService(), nullptr);
        add (std::move (slider), caption);
    }

    void addIcon (const juce::ValueTree& param, const juce::String& svg, bool enabled, const juce::String& caption)
    {
        auto button = std::make_unique<ParameterIconButton> (param, device.getService(), juce::String());
        // Style 3 is passed through the "style" property, the same way the combo boxes are tagged.
        button->getProperties().set ("style", 3);
        button->setIcon (svg, juce::Colours::white, 0.65f);
        button->setEnabled (enabled);
        add (std::move (button), caption);
    }
};

std::unique_ptr<juce::Component> createDisplayWidgetPage()
{
    auto grid = std::make_unique<GalleryGrid> (2, 360, 110);
    const auto icon = juce::Drawable::createFromImageData (BinaryData::InfoIcon_svg, BinaryData::InfoIcon_svgSize);

    auto left = std::make_unique<BannerComponent>();
    left->withText ("EQ DISABLED FOR THIS OUTPUT").withBackgroundColour (juce::Colour (0xff2d82d7));
    left->setIcon (icon.get(), BannerComponent::LEFT);
    grid->add (std::move (left), "banner, icon LEFT");

    auto right = std::make_unique<BannerComponent>();
    right->withText ("PROFILE SAVED")
        .withTextColour (juce::Colours::black)
        .withBackgroundColour (juce::Colour (0xff25af43));
    right->setIcon (icon.get(), BannerComponent::RIGHT);
    grid->add (std::move (right), "banner, icon RIGHT");

    auto wrapped = std::make_unique<BannerComponent>();
    wrapped->withText ("THE SELECTED OUTPUT IS PART OF A GROUP. CHANGES MADE HERE APPLY TO EVERY OUTPUT OF "
                       "THE GROUP UNTIL IT IS SPLIT");
    grid->add (std::move (wrapped), "banner, three lines");

    auto group = std::make_unique<GroupComponentWithContent> ("group");
    // The group draws an outline inset 4 pixels and 2 pixels thick, coloured with the default
    // look-and-feel's group outline colour.
    group->onPaint = [] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::GroupComponent::outlineColourId));
        g.drawRect (area.reduced (4), 2);
    };
    grid->add (std::move (group), "group box painted by its function");

    auto one = std::make_unique<ExtendedDrawableButton> (
        "copy", juce::DrawableButton::ImageFitted, svgText (BinaryData::CopyIcon_svg, BinaryData::CopyIcon_svgSize),
        juce::Colours::white, "Copy");
    one->setIconColours (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId));
    grid->add (std::move (one), "drawable button, one colour");

    auto four = std::make_unique<ExtendedDrawableButton> (
        "lock", juce::DrawableButton::ImageFitted, svgText (BinaryData::LockedIcon_svg, BinaryData::LockedIcon_svgSize),
        juce::Colours::white, juce::Colours::black, juce::Colour (0xff25af43), juce::Colours::black);
    // Clicking toggles the button. It is switched on here without notifying listeners.
    four->setClickingTogglesState (true);
    four->setToggleState (true, juce::dontSendNotification);
    grid->add (std::move (four), "drawable button, four colours, on");

    for (const int status : {0, 2})
    {
        auto dot = std::make_unique<ClockStatusIndicator> ("clock");
        // One indicator each for statuses 0 and 2, each cell set to 24 by 24 pixels.
        dot->valueChangeRequest (status);
        grid->add (std::move (dot), "clock status " + juce::String (status)).setSize (24, 24);
    }

    // Sizes the grid to its cells after the last one has been added.
    grid->fitToContent();
    return grid;
}

const GalleryPageRegistration parameterWidgets ("parameter-widgets",
                                                [] { return std::make_unique<ParameterWidgetPage>(); });
const GalleryPageRegistration displayWidgets ("display-widgets", createDisplayWidgetPage);
} // namespace
} // namespace corvane::gallery
