#include "ParameterReplacementWatch.h"

#include "model/IDs.h"

ParameterReplacementWatch::ParameterReplacementWatch (std::function<void (const juce::ValueTree&)> followToUse)
    : follow (std::move (followToUse))
{
    jassert (follow != nullptr);
}

ParameterReplacementWatch::~ParameterReplacementWatch()
{
    stop();
}

void ParameterReplacementWatch::stop()
{
    parent.removeListener (this);
    parent = {};
    param = {};
    name = juce::var();
}

void ParameterReplacementWatch::watch (const juce::ValueTree& paramToWatch)
{
    auto newParent = paramToWatch.getParent();
    const auto& newName = paramToWatch.getProperty (shared::IDs::name);

    if (!newParent.isValid() || newName.isVoid())
    {
        stop();
        return;
    }

    // The same parent again (a follow from inside a report) keeps its place among the listeners.
    if (newParent != parent)
    {
        stop();
        parent = newParent;
        parent.addListener (this);
    }

    param = paramToWatch;
    name = newName;
}

bool ParameterReplacementWatch::isNamesake (const juce::ValueTree& child) const
{
    return child.hasType (shared::IDs::param) && child.getProperty (shared::IDs::name) == name;
}

juce::ValueTree ParameterReplacementWatch::findNamesake() const
{
    for (int i = parent.getNumChildren(); --i >= 0;)
        if (const auto child = parent.getChild (i); isNamesake (child))
            return child;

    return {};
}

void ParameterReplacementWatch::valueTreeChildAdded (juce::ValueTree& changed, juce::ValueTree& child)
{
    // While the watched node is still there, it stays the one followed.
    if (changed != parent || !isNamesake (child) || param.getParent() == parent)
        return;

    const auto replacement = findNamesake();
    follow (replacement);
}

void ParameterReplacementWatch::valueTreeChildRemoved (juce::ValueTree& changed, juce::ValueTree& child, int)
{
    if (changed != parent || child != param)
        return;

    const auto replacement = findNamesake();
    follow (replacement);
}
