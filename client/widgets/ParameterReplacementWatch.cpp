#include "ParameterReplacementWatch.h"

#include "model/IDs.h"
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
    device = {};
    anchor = {};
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
    device = shared::ValueTreeHelpers::getParentOfType (paramToWatch, shared::IDs::Device);
    anchor = {};
    identity = {};
    gone = false;
}

bool ParameterReplacementWatch::concerns (const juce::ValueTree& added) const
{
    // Cheap first: the added node must lie below the anchor, with the identity's type and names at
    // its own depth there.
    const auto& levels = identity.getLevels();
    auto depth = 0;

    for (auto node = added; node != anchor; node = node.getParent())
        if (!node.isValid() || ++depth > (int) levels.size())
            return false;

    return depth > 0 && levels[(size_t) depth - 1].matches (added);
}

void ParameterReplacementWatch::treeChildAdded (const juce::ValueTree&, const juce::ValueTree& child)
{
    // Only a param that this very change brought to the identity: one that was there already (a
    // namesake that moved up when the watched one went) belongs to another widget.
    if (!gone || !anchor.isValid() || !concerns (child))
        return;

    if (const auto found = identity.resolve (anchor); found.isValid() && isWithin (found, child))
        follow (found);
}

void ParameterReplacementWatch::treeChildRemoved (const juce::ValueTree& parent, const juce::ValueTree& child,
                                                  int index)
{
    if (gone)
    {
        // The node the identity is told from has left as well: it is now told from where that went.
        if (anchor.isValid() && isWithin (anchor, child))
            anchorAt (parent, child, index, anchor);

        return;
    }

    if (!isWithin (param, child))
        return;

    gone = true;
    anchorAt (parent, child, index, param);

    // The service may add the new node first and remove the old one next.
    const auto& added = hub->getAddedJustBefore();
    const auto found = added.isValid() && anchor.isValid() ? identity.resolve (anchor) : juce::ValueTree();
    follow (found.isValid() && isWithin (found, added) ? found : juce::ValueTree());
}

void ParameterReplacementWatch::anchorAt (const juce::ValueTree& parent, const juce::ValueTree& child, int index,
                                          const juce::ValueTree& left)
{
    // Units of one model differ only by their order, which another unit coming or going changes:
    // a param whose device has left is told from nowhere, and nothing takes its place. Nothing of
    // the device is needed any more, and holding it would keep its whole tree alive.
    if (device.isValid() && isWithin (device, child))
    {
        device = {};
        anchor = {};
        identity = {};
        return;
    }

    identity.prepend (shared::NodeIdentity::ofRemoved (left, child, parent, index, parent, Naming::firstName));
    anchor = parent;
}

void ParameterReplacementWatch::treeRootAttached (const juce::ValueTree& formerRoot)
{
    // The identity is told from a node below the former root, which keeps its place there.
    listenTo (TreeStructureHub::forRoot (formerRoot));
}
