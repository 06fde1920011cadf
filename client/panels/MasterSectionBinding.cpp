/*
 * Holds the helpers that the master panel and its headphone rows share. They locate the master and
 * headphone outputs in the Outputs tree and bind a knob or button to a named param, disabling it
 * through MissingParameterLock when the param is absent. They also supply the section's common
 * knob style and caption font. Each bind returns the node it found, so callers can act on whether
 * it exists.
 */
#include "MasterSectionBinding.h"

#include "lookandfeel/VexStyles.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/MissingParameterLock.h"

namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;

namespace MasterSectionBinding
{
juce::ValueTree findMasterOutput (const juce::ValueTree& outputs)
{
    // Of two outputs that both claim index 0, the first is the master.
    for (const auto& child : outputs)
        if (child.hasProperty (IDs::index) && child.getProperty (IDs::index) == juce::var (0))
            return child;

    // No child with index 0 yields an invalid tree, which the bind calls then treat as a missing
    // param.
    return {};
}

bool isHeadphoneOutput (const juce::ValueTree& channel)
{
    // A child without outputType is never a headphone output.
    const auto& type = channel.getProperty (IDs::outputType);
    return !type.isVoid() && (int) type == 1;
}

juce::ValueTree bindKnob (ParameterSlider& knob, juce::ValueTree& parent, const juce::String& name,
                          std::shared_ptr<shared::ValueModelService> service)
{
    auto node = findParam (parent, name);
    // The null third argument is the undo manager, so knob moves write without undo.
    knob.setParameter (node, std::move (service), nullptr);

    if (!node.isValid())
        MissingParameterLock::setEnabled (knob, false);

    return node;
}

juce::ValueTree bindButton (ParameterTextButton& button, juce::ValueTree& parent, const juce::String& name,
                            std::shared_ptr<shared::ValueModelService> service, const juce::String& text)
{
    auto node = findParam (parent, name);
    button.setParameter (node, std::move (service), text, text);
    // Unlike the knob, the button's enabled state is set on every call, following the node's
    // validity.
    MissingParameterLock::setEnabled (button, node.isValid());

    if (!node.isValid())
        button.valueChangeRequest (false);

    return node;
}

void styleKnob (ParameterSlider& knob)
{
    knob.getProperties().set ("style", (int) VEX::SliderStyle::gradient);
    knob.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}

juce::Font captionFont (float height, float kerning)
{
    // The kerning is given as a factor of the font height, for example 0.15 at 13 pixels.
    return juce::Font (height, juce::Font::plain).withTypefaceStyle ("SemiBold").withExtraKerningFactor (kerning);
}
} // namespace MasterSectionBinding
