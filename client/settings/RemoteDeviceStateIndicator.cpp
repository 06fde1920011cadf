/*
 * Shows one remote client as a row: a bold name, an info button at the right edge and, only when
 * the row is built as connected, a tick just left of the button. The info button opens an alert
 * whose confirming answer hands the client's name, address and accepted flag to
 * RemoteClientRemoval; the row itself never touches the state file. The info icon is recoloured
 * for the page background whenever the look-and-feel changes.
 */
#include "RemoteDeviceStateIndicator.h"

#include "RemoteClientRemoval.h"
#include "SettingsPageStyle.h"
#include "lookandfeel/BinaryData.h"
#include "windows/AlertWindowSource.h"

namespace
{
std::unique_ptr<juce::Drawable> createIcon (const char* data, int size)
{
    // Returns null when the bytes cannot be parsed as an image; both callers check for null before
    // use.
    return juce::Drawable::createFromImageData (data, (size_t) size);
}
} // namespace

RemoteDeviceStateIndicator::RemoteDeviceStateIndicator (const juce::String& deviceName, const juce::String& address,
                                                        bool isAccepted, bool connected)
    : nameLabel ("Device Name", deviceName)
    , name (deviceName)
    , ipAddress (address)
    , accepted (isAccepted)
{
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setBorderSize ({});
    nameLabel.setFont (juce::Font (20.0f).withTypefaceStyle ("Bold").withExtraKerningFactor (0.05f));
    SettingsPageStyle::setTextColour (nameLabel, juce::Colour (nameColour));
    addAndMakeVisible (nameLabel);

    // Set here and again in lookAndFeelChanged, because the icon's colour depends on the page
    // background at that moment.
    updateInfoIcon();
    infoButton.setEdgeIndent (0);
    infoButton.setTitle (name + " info");
    infoButton.onClick = [this] { showMoveDialogue(); };
    addAndMakeVisible (infoButton);

    // The tick is fixed at construction; a row shows a new connected state only when
    // RemoteDevicesList::update rebuilds every row.
    if (connected)
        connectedIcon = createIcon (BinaryData::SaveCompleteIcon_svg, BinaryData::SaveCompleteIcon_svgSize);
}

RemoteDeviceStateIndicator::~RemoteDeviceStateIndicator() = default;

void RemoteDeviceStateIndicator::showMoveDialogue()
{
    auto* alerts = AlertWindowSource::get();

    if (alerts == nullptr)
        return;

    const auto message = "IP Address: " + ipAddress + "\n" +
                         (accepted ? "Click 'Forget' to remove this iPad from your approved devices."
                                   : "Click 'Unblock' to remove this iPad from your blocked devices.");
    // The first button is the action that fits the list, forget for approved clients and unblock
    // for blocked ones, followed by cancel.
    const std::vector<VexaAlertWindow::ButtonDetails> buttons{{accepted ? "FORGET" : "UNBLOCK", true},
                                                              {"CANCEL", true}};

    // The answer may come after a rebuild of the lists has deleted this row: the callback keeps
    // the client's details, never the row.
    alerts->showAlertWindow (name, message, buttons, juce::MessageBoxIconType::NoIcon, getTopLevelComponent(),
                             [client = RemoteClientRemoval::Client{name, ipAddress, accepted},
                              window = SafePointer<Component> (getTopLevelComponent())] (int result, juce::String)
                             {
                                 if (result == 1)
                                     RemoteClientRemoval::remove (client, window.getComponent());
                             });
}

void RemoteDeviceStateIndicator::updateInfoIcon()
{
    // The icon is drawn in white; on a light page it takes the theme's text colour instead.
    if (auto icon = createIcon (BinaryData::InfoIcon_svg, BinaryData::InfoIcon_svgSize))
    {
        const auto background = SettingsPageStyle::getPageBackground (*this);
        // The readable colour is chosen against the page background, so the same icon stays
        // visible on dark and light themes.
        icon->replaceColour (juce::Colours::white,
                             SettingsPageStyle::readableOn (findColour (juce::Label::textColourId), background));
        infoButton.setImages (icon.get());
    }
}

void RemoteDeviceStateIndicator::lookAndFeelChanged()
{
    updateInfoIcon();
    SettingsPageStyle::refreshColours (*this);
}

void RemoteDeviceStateIndicator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);

    // Drawn in the area that resized reserves, centred and keeping the icon's aspect ratio.
    if (connectedIcon != nullptr)
        connectedIcon->drawWithin (g, connectedIconArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void RemoteDeviceStateIndicator::resized()
{
    auto area = getLocalBounds();
    // For a row 60 high and 400 wide, the icon size is 27: the info button takes the right 27 px,
    // a 15-px gap follows, the tick takes 27, and the name gets the remaining 331.
    const auto iconSize = (int) (getHeight() * 0.45);
    // Each jmin caps the removal at the width left, so a narrow row squeezes the name down to
    // nothing rather than producing negative widths.
    infoButton.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), iconSize)));
    area.removeFromRight (juce::jmin (area.getWidth(), 15));
    connectedIconArea = area.removeFromRight (juce::jmin (area.getWidth(), iconSize));
    nameLabel.setBounds (area);
}
