#pragma once

#include "core/INode.h"

namespace shared
{
/** The client-side receiver of the SoundID relays 108 to 112. The node is the service whose link
    carried the message. Called on the message thread. */
class SoundIdUiMessageHandler
{
public:
    virtual ~SoundIdUiMessageHandler() = default;

    /** 108: the measurement program asks to set up a measurement. */
    virtual void measurementModeRequestReceived (corvane::network::INode* node) = 0;

    /** 109: a SoundID profile arrived and was checked; the text is its name. */
    virtual void importProfileRequestReceived (corvane::network::INode* node, const juce::String& profileName) = 0;

    /** 110: a profile the client supplied was rejected; the text is for the user. */
    virtual void importProfileStatusReceived (corvane::network::INode* node, const juce::String& status) = 0;

    /** 111: the measurement program asks for the connected devices. */
    virtual void connectedDevicesRequestReceived (corvane::network::INode* node) = 0;

    /** 112: the measurement program aborted an export. */
    virtual void exportAbortedStatusReceived (corvane::network::INode* node, const juce::String& text) = 0;
};
} // namespace shared
