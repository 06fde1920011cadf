/*
 * Lists, under a title, the remote clients whose accepted flag matches the list's kind, one
 * RemoteDeviceStateIndicator per matching child. update destroys and recreates every row each
 * time, so what a row shows comes only from the tree as it was at the last update.
 */
#include "RemoteDevicesList.h"

#include "SettingsPageStyle.h"
#include "model/IDs.h"

RemoteDevicesList::RemoteDevicesList (const juce::String& title, bool accepted)
    : titleLabel ("List Title", title)
    , showAccepted (accepted)
{
    SettingsPageStyle::makeTitle (titleLabel);
    addAndMakeVisible (titleLabel);
    setTitle (title);
    setFocusContainerType (FocusContainerType::focusContainer);
}

RemoteDevicesList::~RemoteDevicesList() = default;

void RemoteDevicesList::update (const juce::ValueTree& clients)
{
    namespace IDs = shared::IDs;
    indicators.clear();

    for (const auto& client : clients)
    {
        // Children of another type, or lacking any of the three properties, are skipped; connected
        // is optional and counts as false when absent.
        if (!client.hasType (IDs::RemoteClient) || !client.hasProperty (IDs::accepted) ||
            !client.hasProperty (IDs::name) || !client.hasProperty (IDs::ipAddress))
            continue;

        // Compared as stored: an `accepted` that is text matches neither list.
        if (client[IDs::accepted] != juce::var (showAccepted))
            continue;

        auto row = std::make_unique<RemoteDeviceStateIndicator> (client[IDs::name].toString(),
                                                                 client[IDs::ipAddress].toString(), showAccepted,
                                                                 (bool) client.getProperty (IDs::connected, false));
        addAndMakeVisible (*row);
        indicators.push_back (std::move (row));
    }

    // New rows get their bounds at once, without waiting for the parent to resize.
    resized();
}

void RemoteDevicesList::resized()
{
    auto area = getLocalBounds();
    // Each slice is clamped to what is left, so rows past the bottom get zero height rather than
    // negative sizes.
    const auto take = [&area] (int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); };

    titleLabel.setBounds (take (titleHeight));
    take (gapHeight);

    for (auto& row : indicators)
        row->setBounds (take (rowHeight));
}
