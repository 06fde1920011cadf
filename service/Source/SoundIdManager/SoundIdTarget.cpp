/*
 * Picks the device that a profile link serves out of the service's device tree and builds JSON
 * replies about it. findDevice prefers the flagship over the compact device through firstWith.
 * firstWith accepts only a Device child that has a State child and matches by name or by product
 * id. The speaker-gain reply walks a state's Outputs, filters them through isSpeakerOutput and
 * outputIdOf, and reads each param's value. The connected-devices reply lists every Device child's
 * serial number.
 */
#include "SoundIdManager/SoundIdTarget.h"

#include "SoundId/SoundIdLegacy.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace SoundIdTarget
{
namespace IDs = shared::IDs;

namespace
{
constexpr int flagshipProductId = 0x0E;
constexpr int compactProductId = 0x13;
constexpr int headphoneOutputType = 1;
constexpr int maximumDecimalPlaces = 15;

bool hasName (const juce::ValueTree& device, const juce::String& name)
{
    // Only spaces are removed, so "Vexa Mini" matches "VexaMini", but a tab inside the name would
    // not.
    return device[IDs::name].toString().removeCharacters (" ").equalsIgnoreCase (name);
}

juce::ValueTree firstWith (const juce::ValueTree& devices, const juce::String& name, int productId)
{
    // The first qualifying child in tree order wins. Either a name match or a product-id match
    // suffices, and both still need a valid State child.
    for (const auto& device : devices)
        if (device.hasType (IDs::Device) && device.getChildWithName (IDs::State).isValid() &&
            (hasName (device, name) || (device.hasProperty (IDs::pid) && (int) device[IDs::pid] == productId)))
            return device;

    return {};
}

juce::var paramValue (juce::ValueTree node, const juce::String& name)
{
    const auto param = shared::ValueTreeHelpers::getParameter (node, name, true);
    // A missing param gives a void var, which callers treat as "no value".
    return param.isValid() ? param[IDs::value] : juce::var();
}
} // namespace

juce::ValueTree findDevice (const juce::ValueTree& devices)
{
    // The flagship wins even when a compact device comes earlier in the tree.
    if (auto flagship = firstWith (devices, "VEXA", flagshipProductId); flagship.isValid())
        return flagship;

    return firstWith (devices, "VexaMini", compactProductId);
}

int outputIdOf (const juce::ValueTree& channel)
{
    // A channel with no outputId but index 3 gives 3, and "outputId" overrides "index" whenever it
    // is present.
    return channel.hasProperty (IDs::outputId) ? (int) channel[IDs::outputId] : (int) channel[IDs::index];
}

bool isSpeakerOutput (const juce::ValueTree& channel)
{
    const auto id = outputIdOf (channel);
    // Ids 0 and 17 and above are excluded. A channel without outputType reads as 0 and so is not
    // taken for a headphone output.
    return id >= 1 && id <= 16 && (int) channel[IDs::outputType] != headphoneOutputType;
}

juce::String speakerGainJson (const juce::ValueTree& state)
{
    auto outputs = state.getChildWithName (IDs::Outputs);
    // The DynamicObject is reference-counted, so the var built from it at the end takes ownership
    // and nothing is deleted by hand.
    auto* reply = new juce::DynamicObject();

    // The master is the Outputs child with index 0. "masterVolume" is left out of the reply when
    // that channel or its volume param is missing.
    if (auto master = outputs.getChildWithProperty (IDs::index, 0); master.isValid())
        if (const auto volume = paramValue (master, IDs::volume); !volume.isVoid())
            reply->setProperty ("masterVolume", volume);

    juce::Array<juce::var> speakers;

    for (const auto& channel : outputs)
    {
        if (!isSpeakerOutput (channel))
            continue;

        auto* speaker = new juce::DynamicObject();
        speaker->setProperty ("name", SoundIdLegacy::getLegacyNameFromOutputId (outputIdOf (channel)));
        speaker->setProperty ("trim", paramValue (channel, IDs::trim));
        speakers.add (juce::var (speaker));
    }

    reply->setProperty ("speakerOutputs", speakers);
    return juce::JSON::toString (juce::var (reply), false, maximumDecimalPlaces);
}

juce::String connectedDevicesJson (const juce::ValueTree& devices)
{
    juce::Array<juce::var> serials;

    for (const auto& device : devices)
        if (device.hasType (IDs::Device))
            serials.add (device[IDs::serialNumber].toString());

    auto* reply = new juce::DynamicObject();
    reply->setProperty ("connectedDevices", serials);
    return juce::JSON::toString (juce::var (reply), false, maximumDecimalPlaces);
}
} // namespace SoundIdTarget
