#include "ParameterReplacementWatch.h"

#include "model/IDs.h"

#include <algorithm>

namespace
{
/** Whether `node` is `tree` or lies below it. */
bool isWithin (const juce::ValueTree& node, const juce::ValueTree& tree)
{
    return node == tree || node.isAChildOf (tree);
}

/** The child indices from `top` down to `node`, which lies below it. */
std::vector<int> pathBetween (const juce::ValueTree& top, juce::ValueTree node)
{
    std::vector<int> path;

    for (auto parent = node.getParent(); node != top && parent.isValid(); node = parent, parent = node.getParent())
        path.push_back (parent.indexOf (node));

    std::reverse (path.begin(), path.end());
    return path;
}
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
    name = juce::var();
    place.clear();
    newcomer = {};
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
    const auto& newName = paramToWatch.getProperty (shared::IDs::name);

    if (!paramToWatch.getParent().isValid() || newName.isVoid())
    {
        stop();
        return;
    }

    const auto root = paramToWatch.getRoot();

    // The node that left and came back to its place, or a rebind for its model: its place stays
    // the one it was bound at, though siblings before it may have gone since.
    if (paramToWatch == param && hub != nullptr && hub->getRoot() == root)
    {
        gone = false;
        newcomer = {};
        return;
    }

    listenTo (TreeStructureHub::forRoot (root));
    param = paramToWatch;
    name = newName;
    place = pathBetween (root, param);
    newcomer = {};
    gone = false;
}

bool ParameterReplacementWatch::isNamesake (const juce::ValueTree& node) const
{
    return node.hasType (shared::IDs::param) && node.getProperty (shared::IDs::name) == name;
}

juce::ValueTree ParameterReplacementWatch::findAtPlace() const
{
    auto node = hub != nullptr ? hub->getRoot() : juce::ValueTree();

    for (const auto index : place)
        node = node.getChild (index);

    return node;
}

void ParameterReplacementWatch::treeChildAdded (const juce::ValueTree&, const juce::ValueTree& child)
{
    // Only a param that this very change brought to the place: one that was there already (a
    // sibling that moved up when the watched one went) belongs to another widget.
    const auto atPlace = findAtPlace();

    if (!isNamesake (atPlace) || !isWithin (atPlace, child))
        return;

    if (gone)
        follow (atPlace);
    else if (atPlace != param)
        newcomer = atPlace; // the service adds the new one first and removes the old one next
}

void ParameterReplacementWatch::treeChildRemoved (const juce::ValueTree&, const juce::ValueTree& child, int)
{
    if (gone || !isWithin (param, child))
        return;

    gone = true;
    const auto atPlace = findAtPlace();
    const auto replacement = newcomer.isValid() && atPlace == newcomer ? atPlace : juce::ValueTree();
    newcomer = {};
    follow (replacement);
}

void ParameterReplacementWatch::treeRootAttached (const juce::ValueTree& formerRoot)
{
    // The place is now counted from the new root, through the former one's own place in it.
    auto path = pathBetween (formerRoot.getRoot(), formerRoot);
    path.insert (path.end(), place.begin(), place.end());
    place = std::move (path);
    listenTo (TreeStructureHub::forRoot (formerRoot));
}
