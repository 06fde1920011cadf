#include "ParameterReplacementWatch.h"

#include "model/ValueTreeHelpers.h"

namespace
{
using Naming = shared::NodeIdentity::Naming;
using shared::ValueTreeHelpers::isWithin;
} // namespace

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
    listenTo (nullptr);
    param = {};
    identity = {};
    gone = false;
}

void ParameterReplacementWatch::listenTo (std::shared_ptr<TreeStructureHub> newHub)
{
    // The same hub again (a follow from inside a report) keeps the watch's place among its listeners.
    if (newHub == hub)
        return;

    if (hub != nullptr)
        hub->removeListener (this);

    hub = std::move (newHub);

    if (hub != nullptr)
        hub->addListener (this);
}

void ParameterReplacementWatch::watch (const juce::ValueTree& paramToWatch)
{
    if (!paramToWatch.getParent().isValid())
    {
        stop();
        return;
    }

    listenTo (TreeStructureHub::forRoot (paramToWatch));
    param = paramToWatch;
    identity = {};
    gone = false;
}

bool ParameterReplacementWatch::concerns (const juce::ValueTree& added) const
{
    // Cheap first: the added node must have the identity's type and names at its own depth.
    const auto& levels = identity.getLevels();
    auto depth = 0;

    for (auto node = added; node != hub->getRoot(); node = node.getParent())
        if (!node.isValid() || ++depth > (int) levels.size())
            return false;

    return depth > 0 && levels[(size_t) depth - 1].matches (added);
}

void ParameterReplacementWatch::treeChildAdded (const juce::ValueTree&, const juce::ValueTree& child)
{
    // Only a param that this very change brought to the identity: one that was there already (a
    // namesake that moved up when the watched one went) belongs to another widget.
    if (!gone || !concerns (child))
        return;

    if (const auto found = identity.resolve (hub->getRoot()); found.isValid() && isWithin (found, child))
        follow (found);
}

void ParameterReplacementWatch::treeChildRemoved (const juce::ValueTree& parent, const juce::ValueTree& child,
                                                  int index)
{
    if (gone || !isWithin (param, child))
        return;

    gone = true;
    identity = shared::NodeIdentity::ofRemoved (param, child, parent, index, hub->getRoot(), Naming::firstName);

    // The service may add the new node first and remove the old one next.
    const auto& added = hub->getAddedJustBefore();
    const auto found = added.isValid() ? identity.resolve (hub->getRoot()) : juce::ValueTree();
    follow (found.isValid() && isWithin (found, added) ? found : juce::ValueTree());
}

void ParameterReplacementWatch::treeRootAttached (const juce::ValueTree& formerRoot)
{
    // An identity taken while gone is now counted from the new root, through the former root's own.
    if (gone)
        identity.prepend (shared::NodeIdentity::of (formerRoot, formerRoot.getRoot(), Naming::firstName));

    listenTo (TreeStructureHub::forRoot (formerRoot));
}
