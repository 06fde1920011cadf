#include "SetupPanel.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"
#include "windows/WindowIDs.h"

namespace
{
constexpr int tabWidth = 122;
constexpr int tabHeight = 65;
} // namespace

SetupPanel::SetupPanel (juce::ValueTree& uiStateTree, ComponentCommandManager* manager)
    : juce::Component ("SETUP")
    , speakerSetup (uiStateTree, manager)
    , uiState (uiStateTree)
{
    const std::pair<AccessibleTextButton*, const char*> tabs[] = {{&speakerTab, "Speaker Setup"},
                                                                  {&profileTab, "Profile Setup"}};

    for (auto [tab, title] : tabs)
    {
        tab->getProperties().set ("style", 0);
        // Thirteen pixels: at twelve, the light theme's caption of the tab that is off reads only
        // just at 4.5:1 as drawn.
        tab->getProperties().set ("fontHeight", 13.0);
        tab->setConnectedEdges (juce::Button::ConnectedOnRight);
        tab->setRadioGroupId (1, juce::sendNotification);
        tab->setTitle (title);
        addAndMakeVisible (tab);
    }

    speakerTab.setToggleState (true, juce::dontSendNotification);
    speakerTab.onClick = [this] { showSpeakerPage (true); };
    profileTab.onClick = [this] { showSpeakerPage (false); };

    addAndMakeVisible (speakerSetup);
    addChildComponent (profileSetup);

    uiState.addListener (this);
    lookAndFeelChanged();
}

SetupPanel::~SetupPanel()
{
    uiState.removeListener (this);
}

void SetupPanel::setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service,
                           CopiedState* clipboard)
{
    speakerSetup.setModel (state, service, clipboard);
    profileSetup.setModel (state, service);
    stateChanged();
}

void SetupPanel::setHidden (bool shouldBeHidden)
{
    if (shouldBeHidden == hidden)
        return;

    hidden = shouldBeHidden;
    speakerSetup.setHidden (hidden);
}

void SetupPanel::showSpeakerPage (bool speaker)
{
    speakerTab.setToggleState (speaker, juce::dontSendNotification);
    profileTab.setToggleState (!speaker, juce::dontSendNotification);
    speakerSetup.setVisible (speaker);
    profileSetup.setVisible (!speaker);
}

void SetupPanel::stateChanged()
{
    // Absent is group 4; text or any other kind of value names no group.
    const auto value = uiState.getProperty (UI::IDs::OutputGroupSelected);
    const bool number = value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
    const int group = value.isVoid() ? 4 : number ? (int) value : -1;
    // The tab that is on shows the shade of the group's colour that the bands of the page it opens
    // show, with their caption.
    const auto beneath = findColour (VEX::panelBackgroundColourId);
    const auto fill = SpeakerSetup::getBandColour (VEX::getSpeakerGroupColour (group), beneath,
                                                   findColour (juce::TextButton::buttonColourId));
    speakerTab.setColour (juce::TextButton::buttonOnColourId, fill);
    speakerTab.setColour (juce::TextButton::textColourOnId, EqPanel::getCaptionColour (fill, beneath));
}

void SetupPanel::lookAndFeelChanged()
{
    // The profile tab takes the theme's "on" fill and caption, which read on each other in both
    // themes; a dark caption made for a light "on" fill would not read on the dark one.
    stateChanged();
}

void SetupPanel::paint (juce::Graphics& g)
{
    const auto tab = profileTab.getBounds().toFloat();
    g.setColour (findColour (VEX::outlineColourId));
    g.drawLine (tab.getRight(), tab.getY(), tab.getRight(), tab.getBottom(), 1.0f);
}

void SetupPanel::resized()
{
    const auto bounds = getLocalBounds();
    const int t = juce::jmin (bounds.getHeight(), tabHeight);
    const int speakerWidth = juce::jmin (bounds.getWidth(), tabWidth);
    speakerTab.setBounds (bounds.getX(), bounds.getY(), speakerWidth, t);
    profileTab.setBounds (speakerTab.getRight(), bounds.getY(), juce::jmin (bounds.getWidth() - speakerWidth, tabWidth),
                          t);

    const auto pages = bounds.withTrimmedTop (t);
    speakerSetup.setBounds (pages);
    profileSetup.setBounds (pages);
}

void SetupPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == UI::IDs::OutputGroupSelected)
        stateChanged();
}

void SetupPanel::valueTreeRedirected (juce::ValueTree&)
{
    stateChanged();
}
