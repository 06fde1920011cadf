/*
 * Builds the top strip's logos and buttons once, binds BYPASS and the MIXER button's visibility to
 * a device, and lays the buttons out from the right. The logos, the MIXER icon and the theme image
 * are parsed from embedded SVG and recoloured in place on every look-and-feel change, tracked by
 * logoColour; a drawable whose SVG fails to parse stays null and is skipped.
 */
#include "ControlBar.h"

#include "app/VexClientApplication.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "model/IDs.h"
#include "widgets/SvgDrawable.h"

namespace
{
// Decodes an embedded resource's bytes into text for the SVG parser.
juce::String resourceText (const char* data, int size)
{
    return juce::String::createStringFromData (data, size);
}

/** The mixer window's application command. */
constexpr int showMixerWindowCommand = 2;

/** The space that the logo on the left keeps for itself. */
constexpr int productLogoReserve = 240;
constexpr int themeButtonSize = 15;
} // namespace

ControlBar::ControlBar()
    : juce::Component ("ControlBar")
{
    setTitle ("Control Bar");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    themeButton.setTitle ("Light / Dark Mode");
    systemButton.setTitle ("System Tab");
    bypassButton.setTitle ("Bypass");
    mixerButton.setTitle ("Open Mixer Window");
    systemButton.accessibleToggle = true;

    // These buttons show their component names as captions: SYSTEM, BYPASS and SPEAKERS.
    for (auto* button : std::initializer_list<juce::Button*>{&systemButton, &bypassButton, &speakersButton})
        button->setButtonText (button->getName());

    makerLogo = SvgDrawable::parse (resourceText (BinaryData::CORVANE_svg, BinaryData::CORVANE_svgSize));
    productLogo = SvgDrawable::parse (resourceText (BinaryData::Vexa_svg, BinaryData::Vexa_svgSize));

    for (auto* logo : {makerLogo.get(), productLogo.get()})
        if (logo != nullptr)
        {
            logo->setAccessible (false);
            addAndMakeVisible (*logo);
        }

    for (auto* child :
         std::initializer_list<juce::Component*>{&themeButton, &systemButton, &speakersButton, &bypassButton})
        addAndMakeVisible (*child);

    // Added but hidden: setModel shows it only for a device whose State has a Mixer child.
    addChildComponent (mixerButton);

    for (auto* button :
         std::initializer_list<juce::Button*>{&systemButton, &speakersButton, &bypassButton, &mixerButton})
    {
        // Style 0 is ButtonStyle::flat; each of these buttons is drawn as joined on its left.
        button->getProperties().set ("style", 0);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft);
    }

    // BYPASS is a switch among the page tabs: on, it must not look like the page shown.
    bypassButton.getProperties().set ("onPill", true);

    systemButton.setRadioGroupId (viewRadioGroup, juce::sendNotification);
    speakersButton.setRadioGroupId (viewRadioGroup, juce::sendNotification);
    // SPEAKERS starts selected without notification, so no click handler runs during construction.
    speakersButton.setToggleState (true, juce::dontSendNotification);

    // No indent: the image is fitted, centred, into the button's 15 pixels wide column.
    themeButton.setEdgeIndent (0);

    themeImage = SvgDrawable::parse (resourceText (BinaryData::LightDark_svg, BinaryData::LightDark_svgSize));

    if (themeImage != nullptr)
        themeButton.setImages (themeImage.get());

    mixerButton.setIcon (resourceText (BinaryData::AdvancedMeterIcon_svg, BinaryData::AdvancedMeterIcon_svgSize),
                         juce::Colours::white, 0.65f);
    // The command manager is looked up at click time and the call is skipped if the application or
    // its manager is absent; true invokes the command asynchronously.
    mixerButton.onClick = []
    {
        if (auto* application = VexClientApplication::getInstance())
            if (auto* commands = application->getCommandManager())
                commands->invokeDirectly (showMixerWindowCommand, true);
    };

    // Applies the theme's text colour to the freshly parsed drawables, replacing the white that
    // logoColour starts with.
    lookAndFeelChanged();
}

ControlBar::~ControlBar() = default;

void ControlBar::setModel (juce::ValueTree state, std::shared_ptr<shared::ValueModelService> service)
{
    namespace IDs = shared::IDs;
    const auto roomCorrection = state.getChildWithName (IDs::RoomCorrection);

    // Returning early also leaves MIXER's visibility untouched.
    if (!roomCorrection.isValid())
        return;

    mixerButton.setVisible (state.getChildWithName (IDs::Mixer).isValid());

    const auto bypass = roomCorrection.getChildWithProperty (IDs::name, IDs::bypass);

    if (bypass.isValid())
        bypassButton.setParameter (bypass, std::move (service), "BYPASS", "BYPASS");

    // Lays out again, since the number of right-hand buttons depends on MIXER's visibility.
    resized();
}

void ControlBar::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void ControlBar::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    const int makerX = x + (w - 134) / 2;
    makerLogoArea = juce::Rectangle<int> (makerX, y + (h - 18) / 2, 134, 18).toFloat();
    productLogoArea = {(float) (x + 46), (float) y + (float) (h - 30) * 0.5f, 180.0f, 30.0f};

    if (makerLogo != nullptr)
        makerLogo->setTransformToFit (makerLogoArea, juce::RectanglePlacement::centred);

    if (productLogo != nullptr)
        productLogo->setTransformToFit (productLogoArea,
                                        juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);

    auto buttonArea = bounds.withTrimmedLeft (juce::jmin (productLogoReserve, w));
    const int count = 2 + (mixerButton.isVisible() ? 1 : 0) + (bypassButton.isVisible() ? 1 : 0);
    // Worked at 1260 wide: makerX = 563, the room right of the maker logo less 148 is 549, and
    // with four buttons 549 / 4 = 137, capped at 120.
    const int buttonWidth = juce::jmin (maxButtonWidth, (x + w - makerX - 148) / count);

    // jlimit keeps each width between 0 and what is left, so a narrow bar or a negative
    // buttonWidth never yields a negative rectangle.
    const auto takeFromRight = [&] (juce::Component& button)
    { button.setBounds (buttonArea.removeFromRight (juce::jlimit (0, buttonArea.getWidth(), buttonWidth))); };

    // Taken from the right in this order: SYSTEM rightmost, then MIXER, BYPASS and SPEAKERS
    // leftward.
    takeFromRight (systemButton);

    if (mixerButton.isVisible())
        takeFromRight (mixerButton);

    if (bypassButton.isVisible())
        takeFromRight (bypassButton);

    takeFromRight (speakersButton);

    // The theme button takes 15 pixels at the left of what remains, just right of the logo reserve
    // at x 240.
    themeButton.setBounds (buttonArea.removeFromLeft (juce::jmin (themeButtonSize, buttonArea.getWidth())));
}

void ControlBar::lookAndFeelChanged()
{
    auto& theme = getLookAndFeel();
    const auto colour = theme.findColour (juce::Label::textColourId);

    // replaceColour swaps the previous colour for the new one, so logoColour must hold the colour
    // the drawables carry now; it is updated only after the swap.
    for (auto* drawable : {makerLogo.get(), productLogo.get(), mixerButton.getIcon(), themeImage.get()})
        if (drawable != nullptr)
            drawable->replaceColour (logoColour, colour);

    logoColour = colour;

    // The theme button is drawn in white like the logos, which the light background would swallow:
    // it takes the logos' colour too (the button draws a copy of the image).
    if (themeImage != nullptr)
        themeButton.setImages (themeImage.get());

    // Both themes' "on" captions read on their "on" fills: these buttons keep the theme's.
    for (auto* button : std::initializer_list<juce::Button*>{&systemButton, &speakersButton, &bypassButton})
        button->removeColour (juce::TextButton::textColourOnId);

    repaint();
}
