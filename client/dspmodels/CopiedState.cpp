/*
 * Keeps deep copies of one output's room-correction channel and output channel in two detached
 * trees. The setters refill them and the getters search them by param name.
 */
#include "CopiedState.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;

CopiedState::CopiedState()
    : roomCorrection (IDs::RoomCorrection)
    , output (IDs::Outputs)
{
}

void CopiedState::setRoomCorrectionValueTree (juce::ValueTree& channel)
{
    // The mode is read from the source channel before the copy; each copy replaces all earlier
    // content.
    auto coefficientMode = findParam (channel, IDs::coefficientMode);
    roomCorrection.copyPropertiesAndChildrenFrom (channel, nullptr);

    // Bands survive only when the mode param exists and its value is false.
    if (coefficientMode.isValid() && !(bool) coefficientMode.getProperty (IDs::value))
        return;

    // In coefficient mode (or when the mode is unknown) the bands do not describe the EQ, so an
    // EQ paste from this copy must find nothing.
    for (int i = roomCorrection.getNumChildren(); --i >= 0;)
        if (roomCorrection.getChild (i).hasType (IDs::Band))
            roomCorrection.removeChild (i, nullptr);
}

void CopiedState::setOutputValueTree (juce::ValueTree& channel)
{
    output.copyPropertiesAndChildrenFrom (channel, nullptr);
}

juce::ValueTree CopiedState::getRoomCorrectionParam (const juce::String& name)
{
    return findParam (roomCorrection, name);
}

juce::ValueTree CopiedState::getBandParam (int index, const juce::String& name)
{
    // The first child whose "index" equals the argument wins; children without an "index" are
    // skipped.
    for (auto child : roomCorrection)
        if (child.hasProperty (IDs::index) && child.getProperty (IDs::index) == juce::var (index))
            return findParam (child, name);

    return {};
}

juce::ValueTree CopiedState::getOutputParam (const juce::String& name)
{
    return findParam (output, name);
}
