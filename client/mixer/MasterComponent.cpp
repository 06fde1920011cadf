/*
 * Fills the concertina with one panel per `Mix` found anywhere under the mixer tree, each a
 * MixContentComponent body with a MixHeaderComponent header. setModel clears and rebuilds
 * everything; panelSelected only passes the index on to the callback, and meterGroupData routes
 * the output meter values to the panel bodies.
 */
#include "MasterComponent.h"

#include "MixContentComponent.h"
#include "MixHeaderComponent.h"
#include "MixerMeterBinding.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"

MasterComponent::MasterComponent (shared::MeterClient& client, std::function<void (int)> onMixSelected)
    : selectionCallback (std::move (onMixSelected))
    , meterClient (client)
{
    nodeUid = -1;
    deviceKey = -1;
    groupIndex = meterGroup;
    setTitle ("Master Controls");
    setFocusContainerType (FocusContainerType::focusContainer);
    setPanelHeadersHeight (mixHeaderHeight);
    setPanelsHeight (mixPanelHeight);
}

MasterComponent::~MasterComponent()
{
    // Unregisters so the meter client stops delivering values to this object.
    meterClient.removeListener (this);
}

void MasterComponent::setModel (const juce::ValueTree& newMixer, std::shared_ptr<shared::ValueModelService> service)
{
    mixer = newMixer;
    clearContent();
    MixerMeterBinding::bind (meterClient, *this, mixer);

    if (addMixes (mixer, service) > 0)
        expandPanelFully (0, false);

    resized();
    repaint();
}

int MasterComponent::addMixes (juce::ValueTree tree, const std::shared_ptr<shared::ValueModelService>& service)
{
    // A `Mix` node is counted and not searched further, so mixes nested inside a mix are not
    // added.
    if (tree.hasType (shared::IDs::Mix))
    {
        addMixComponent (tree, service);
        return 1;
    }

    int added = 0;

    for (auto child : tree)
        added += addMixes (child, service);

    return added;
}

void MasterComponent::addMixComponent (juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> service)
{
    addPanel (std::make_unique<MixContentComponent> (mix, service),
              std::make_unique<MixHeaderComponent> (mix, service));
}

void MasterComponent::panelSelected (int index)
{
    // An empty callback makes header clicks report nothing.
    if (selectionCallback)
        selectionCallback (index);
}

void MasterComponent::meterGroupData (const juce::Array<juce::var>& values)
{
    // A panel that is not a MixContentComponent is skipped but still uses up its two values.
    for (int i = 0; i < getNumPanels() && 2 * i + 1 < values.size(); ++i)
        if (auto* content = dynamic_cast<MixContentComponent*> (getPanel (i)))
            content->setMeterValue (values.getReference (2 * i), values.getReference (2 * i + 1));
}

void MasterComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VEX::meterPanelBackgroundColourId));
    const int total = getPanelsTotalHeight();

    // The frame is drawn only in the space below the panels; the 0.5 offsets centre the thin lines
    // on the edge pixels.
    if (getHeight() <= total)
        return;

    const auto width = (float) getWidth(), height = (float) getHeight();
    g.setColour (findColour (VEX::mixerLineColourId));
    g.drawLine (0.5f, (float) total - 0.5f, 0.5f, height - 0.5f, 0.5f);
    g.drawLine (width - 0.5f, (float) total - 0.5f, width - 0.5f, height - 0.5f, 0.5f);
    g.drawLine (0.5f, height - 0.5f, width - 0.5f, height - 0.5f, 0.5f);
}
