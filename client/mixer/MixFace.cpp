/*
 * Helpers called by both the collapsed header and the expanded content of a mix. Through them the
 * two faces read the same index, show the same name and title, bind the mute button the same way
 * and paint the same frame.
 */
#include "MixFace.h"

#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace MixFace
{
int readIndex (const juce::ValueTree& mix)
{
    const auto index = mix[shared::IDs::index];
    // Only numeric and bool values convert, so a string such as "2" or a missing property gives 0.
    return index.isInt() || index.isInt64() || index.isDouble() || index.isBool() ? (int) index : 0;
}

juce::String nameFace (juce::Component& face, juce::Label& label, const juce::ValueTree& mix)
{
    const auto name = mix[shared::IDs::name].toString();
    face.setName (name);
    face.setTitle (name);
    face.setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    label.setText (name, juce::dontSendNotification);
    label.setFont (juce::Font (28.0f).withTypefaceStyle ("Bold").withExtraKerningFactor (0.12f));
    return name;
}

void addMuteButton (juce::Component& parent, ParameterTextButton& button, juce::ValueTree& mix,
                    std::shared_ptr<shared::ValueModelService> service)
{
    button.setTitle ("Mute");
    const auto mute = shared::ValueTreeHelpers::getParameter (mix, shared::IDs::mute, false);

    // Without a mute parameter the button keeps its title but is never added or shown.
    if (!mute.isValid())
        return;

    button.getProperties().set ("style", 2);
    button.setParameter (mute, std::move (service), "M", "M");
    parent.addAndMakeVisible (button);
}

void paintFace (juce::Graphics& g, const juce::Component& component, int fillColourId)
{
    const auto width = (float) component.getWidth(), height = (float) component.getHeight();
    g.fillAll (component.findColour (fillColourId));
    g.setColour (component.findColour (VEX::mixerLineColourId));
    // The lines sit half a pixel inside the left, right and bottom edges; the top edge gets no
    // line.
    g.drawLine (0.5f, 0.0f, 0.5f, height, 0.5f);
    g.drawLine (width - 0.5f, 0.0f, width - 0.5f, height, 0.5f);
    g.drawLine (0.0f, height - 0.5f, width, height - 0.5f, 0.5f);
}
} // namespace MixFace
