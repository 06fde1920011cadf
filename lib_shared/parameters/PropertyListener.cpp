/*
 * Forwards changes of one property to a callback: the constructor starts listening on the tree,
 * each change calls back with the new value, and the destructor stops listening.
 */
#include "parameters/PropertyListener.h"

namespace shared
{
PropertyListener::PropertyListener (const juce::ValueTree& treeToFollow, juce::Identifier propertyToFollow,
                                    std::function<void (const juce::var&)> callbackToUse, bool callNow)
    : tree (treeToFollow)
    , property (std::move (propertyToFollow))
    , callback (std::move (callbackToUse))
{
    jassert (callback != nullptr);
    tree.addListener (this);

    if (callNow && callback != nullptr)
        callback (tree.getProperty (property));
}

PropertyListener::~PropertyListener()
{
    tree.removeListener (this);
}

void PropertyListener::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty)
{
    // The value is read from `changed`, which can be a child of the followed tree.
    if (changedProperty == property && callback != nullptr)
        callback (changed.getProperty (property));
}
} // namespace shared
