/*
 * A group box that owns at most one child component, sizes it to its whole local bounds and
 * delegates painting to an optional function.
 */
#include "GroupComponentWithContent.h"

GroupComponentWithContent::GroupComponentWithContent (juce::StringRef name)
    : juce::GroupComponent (juce::String (name), {})
{
}

GroupComponentWithContent::~GroupComponentWithContent() = default;

void GroupComponentWithContent::addContent (std::unique_ptr<juce::Component> newContent)
{
    // Moving in the new pointer deletes any earlier content; a null argument just leaves the group
    // empty.
    content = std::move (newContent);

    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        content->setBounds (getLocalBounds());
    }
}

void GroupComponentWithContent::paint (juce::Graphics& g)
{
    // The base group outline is never painted; without onPaint the group itself draws nothing.
    if (onPaint)
        onPaint (g, getLocalBounds());
}

void GroupComponentWithContent::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}
