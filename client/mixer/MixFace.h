#pragma once

#include "values/ValueModelService.h"
#include "widgets/ParameterTextButton.h"

/** What the two faces of a mix in the mix list share: the mix's index, its name, its mute button
    and the framed background. */
namespace MixFace
{
/** The mix's "index"; 0 when it has none. */
int readIndex (const juce::ValueTree& mix);

/** Names the face after the mix (its name and accessible title), makes it a focus container and
    sets `label` to the name in the faces' large bold type. Returns the name. */
juce::String nameFace (juce::Component& face, juce::Label& label, const juce::ValueTree& mix);

/** Binds the button to the mix's own "Mute" and adds it to `parent`; without one the button is
    left out. */
void addMuteButton (juce::Component& parent, ParameterTextButton& button, juce::ValueTree& mix,
                    std::shared_ptr<shared::ValueModelService> service);

/** Fills the component with the colour of that id and draws the mixer's lines along its left,
    right and bottom edges. */
void paintFace (juce::Graphics& g, const juce::Component& component, int fillColourId);
} // namespace MixFace
