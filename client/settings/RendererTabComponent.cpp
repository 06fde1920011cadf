#include "RendererTabComponent.h"

#include "SettingsPageStyle.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;

int proportion (int length, float factor)
{
    return (int) ((float) length * factor);
}

juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (juce::jmax (height, 0), area.getHeight()));
}
} // namespace

RendererTabComponent::RendererTabComponent()
    : juce::Component ("Renderer Tab")
{
    SettingsPageStyle::makeTitle (rendererSettingsTitle);
    rendererSettingsTitle.setJustificationType (juce::Justification::centredLeft);
    SettingsPageStyle::makeItemLabel (typeLabel);
    typeLabel.setJustificationType (juce::Justification::centredLeft);
    typeCombo.getProperties().set ("style", SettingsPageStyle::comboStyle);
    SettingsPageStyle::makeItemLabel (connectionTitle);
    connectionTitle.setJustificationType (juce::Justification::bottomRight);
    connectionState.getProperties().set ("style", SettingsPageStyle::itemLabelStyle);
    connectionState.setJustificationType (juce::Justification::bottomLeft);
    // Until a Renderers tree says otherwise, as the page is first drawn.
    SettingsPageStyle::setBadgeColours (connectionState, juce::Colours::green);

    for (auto* child : std::initializer_list<juce::Component*>{&rendererSettingsTitle, &typeLabel, &connectionTitle,
                                                               &connectionState, &typeCombo})
        addAndMakeVisible (child);

    setupAccessibility();
}

RendererTabComponent::~RendererTabComponent()
{
    boundRenderers.removeListener (this);
}

void RendererTabComponent::setupAccessibility()
{
    setTitle ("Renderer");
    setFocusContainerType (FocusContainerType::focusContainer);
    rendererSettingsTitle.setAccessible (false);
    typeLabel.setAccessible (false);
    typeCombo.setTitle ("Type");
    setWantsKeyboardFocus (true);
}

void RendererTabComponent::setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService> service)
{
    stateTree = state;
    valueModelService = std::move (service);
    bindControls();
}

void RendererTabComponent::deviceUpdated (const juce::ValueTree& state,
                                          std::shared_ptr<shared::ValueModelService> service)
{
    if (!state.isValid())
        return;

    stateTree = state;
    valueModelService = std::move (service);
}

void RendererTabComponent::bindControls()
{
    if (auto renderers = stateTree.getChildWithName (IDs::Renderers); renderers.isValid())
        updateRendererControls (renderers);
}

void RendererTabComponent::updateRendererControls (juce::ValueTree renderers)
{
    followRenderers (renderers);

    if (auto type = findParam (renderers, IDs::activeRenderer); type.isValid())
        typeCombo.setParameter (type, valueModelService);

    if (auto target = findParam (renderers, IDs::target); target.isValid())
        createRendererTargetCombo (target);
    else
        removeRendererTargetCombo();

    showRows();
}

void RendererTabComponent::showRows()
{
    // The service adds and removes these while the page is open: a renderer chosen, its target
    // list replaced, a connection made or lost, the manual address chosen. A row appears with its
    // param; a control that has one follows it through its own binding, which also takes the
    // param the service makes anew in its place, and shows it disabled while it is gone. The
    // target row then stays, so the page does not jump.
    const auto target = findParam (boundRenderers, IDs::target);

    if (targetCombo == nullptr && target.isValid())
        createRendererTargetCombo (target);
    else if (targetCombo != nullptr && !target.isValid())
        targetCombo->clear (juce::dontSendNotification); // a list of a renderer gone is nobody's

    const auto address = findParam (boundRenderers, IDs::customTargetAddress);

    if (!address.isValid())
        removeRendererCustomTargetAddressTextEditor();
    else if (customAddressEditor == nullptr)
        createRendererCustomTargetTextEditor (address);

    showConnectionState();
    resized();
}

void RendererTabComponent::showConnectionState()
{
    // The service publishes the monitoring format while a renderer is connected.
    if (findParam (boundRenderers, IDs::monitoringFormat).isValid())
        setConnectionState ("CONNECTED", connectedColour);
    else
        setConnectionState ("UNAVAILABLE", unavailableColour);
}

void RendererTabComponent::followRenderers (const juce::ValueTree& renderers)
{
    if (renderers == boundRenderers)
        return;

    boundRenderers.removeListener (this);
    boundRenderers = renderers;
    boundRenderers.addListener (this);
}

void RendererTabComponent::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == boundRenderers && child.hasType (IDs::param))
        showRows();
}

void RendererTabComponent::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == boundRenderers && child.hasType (IDs::param))
        showRows();
}

void RendererTabComponent::setConnectionState (const juce::String& text, juce::uint32 colour)
{
    connectionState.setText (text, juce::dontSendNotification);
    // The state's colour carries its meaning, so it is kept exactly; the label's backing gives
    // it the contrast that the page's background cannot.
    SettingsPageStyle::setBadgeColours (connectionState, juce::Colour (colour));
}

void RendererTabComponent::createRendererTargetCombo (juce::ValueTree targetParam)
{
    removeRendererTargetCombo();
    targetCombo = std::make_unique<ParameterComboBox> (targetParam, valueModelService);
    targetCombo->setTitle ("Target");
    targetCombo->getProperties().set ("style", SettingsPageStyle::comboStyle);
    targetLabel = std::make_unique<juce::Label> ("RendererTargetLabel", "TARGET");
    addAndMakeVisible (*targetLabel);
    SettingsPageStyle::makeItemLabel (*targetLabel);
    targetLabel->setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (*targetCombo);
    resized();
}

void RendererTabComponent::createRendererCustomTargetTextEditor (juce::ValueTree addressParam)
{
    removeRendererCustomTargetAddressTextEditor();
    customAddressEditor = std::make_unique<ParameterTextEditor> (addressParam, valueModelService);
    customAddressLabel = std::make_unique<juce::Label> ("RendererCustomAddress", "CUSTOM \nADDRESS");
    addAndMakeVisible (*customAddressLabel);
    SettingsPageStyle::makeItemLabel (*customAddressLabel);
    customAddressLabel->setJustificationType (juce::Justification::centredLeft);
    customAddressEditor->setTitle ("Custom Address");
    // Centred in its row; its font follows the drop-downs' (resized).
    customAddressEditor->setJustification (juce::Justification::centredLeft);
    customAddressEditor->setIndents (8, 0);
    addAndMakeVisible (*customAddressEditor);
    resized();
}

void RendererTabComponent::removeRendererTargetCombo()
{
    if (targetLabel == nullptr && targetCombo == nullptr)
        return;

    targetCombo.reset();
    targetLabel.reset();
    resized();
}

void RendererTabComponent::removeRendererCustomTargetAddressTextEditor()
{
    if (customAddressLabel == nullptr && customAddressEditor == nullptr)
        return;

    customAddressEditor.reset();
    customAddressLabel.reset();
    resized();
}

void RendererTabComponent::paint (juce::Graphics& g)
{
    g.fillAll (SettingsPageStyle::getPageBackground (*this));
}

void RendererTabComponent::resized()
{
    const auto width = getWidth();
    const auto innerWidth = juce::jmax (0, width - 50);
    const auto stripWidth = juce::jmin (innerWidth, 400);
    auto strip = juce::Rectangle<int> (width - 50 - stripWidth, 0, stripWidth, juce::jmin (getHeight(), 60));
    connectionTitle.setBounds (strip.removeFromLeft (juce::jmin (innerWidth, 240)));
    connectionState.setBounds (strip);

    auto area = getLocalBounds().reduced (50);
    rendererSettingsTitle.setBounds (area.getX(), area.getY(), juce::jmin (area.getWidth(), 390),
                                     juce::jmin (area.getHeight(), 100));
    area.removeFromTop (juce::jmin (area.getHeight(), 100));
    takeTop (area, 35);

    const auto column = juce::jmin (area.getWidth(), proportion (area.getWidth(), 0.5f));
    auto usable = column - juce::jmin (column, proportion (area.getHeight(), 0.05f));
    usable -= juce::jmin (usable, 50);
    const auto labelWidth = juce::jmin (usable, proportion (usable, 0.35f));
    auto controlWidth = juce::jmax (usable - labelWidth - 20, 0);
    const auto controlHeight = juce::jmax (juce::jmin (60, area.getHeight()), 20) - 20;

    // The controls share one width, wide enough for the widest item of either drop-down on one
    // line where the page has the room ("DOLBY ATMOS RENDERER" wrapped at the window's opening
    // size).
    for (auto* box : std::initializer_list<juce::ComboBox*>{&typeCombo, targetCombo.get()})
    {
        if (box == nullptr)
            continue;

        box->setSize (box->getWidth(), controlHeight);
        controlWidth = juce::jmax (controlWidth, SettingsPageStyle::widthForWidestItem (*box));
    }

    controlWidth = juce::jmin (controlWidth, juce::jmax (area.getWidth() - labelWidth - 10, 0));

    // Rows of 60 at one pitch, each optional row 37 pixels below the one before.
    const auto placeRow = [&] (juce::Component& label, juce::Component& control)
    {
        const auto row = takeTop (area, 60);
        label.setBounds (row.getX(), row.getY(), labelWidth, row.getHeight());
        control.setBounds (row.getX() + labelWidth + 10, row.getY() + 10, controlWidth,
                           juce::jmax (row.getHeight(), 20) - 20);
        takeTop (area, 12);
    };

    placeRow (typeLabel, typeCombo);

    if (targetLabel != nullptr && targetCombo != nullptr)
    {
        takeTop (area, 25);
        placeRow (*targetLabel, *targetCombo);
    }

    if (customAddressLabel != nullptr && customAddressEditor != nullptr)
    {
        takeTop (area, 25);
        placeRow (*customAddressLabel, *customAddressEditor);
        // The typed address is as tall as the drop-downs' texts above it, semibold: in their
        // regular weight its strokes, drawn between pixel rows, read at only 3:1 on the light
        // editor.
        customAddressEditor->applyFontToAllText (
            getLookAndFeel().getComboBoxFont (typeCombo).withTypefaceStyle ("SemiBold"));
    }
}

void RendererTabComponent::lookAndFeelChanged()
{
    SettingsPageStyle::refreshColours (*this);
}
