/*
 * Stacks owned header and content pairs vertically so that at most one pair shows its content
 * while the rest show only their headers. addPanel takes ownership and listens to each header. A
 * completed click in mouseUp maps the header back to its index and calls expandPanelFully. That
 * call either swaps visibility and lays out again through resized, or slides the components with
 * the shared animator, and then calls panelSelected. expandedIndex is the state all layout code
 * reads: it is -1 until the first expansion and again after clearContent.
 */
#include "MasterConcertinaPanel.h"

MasterConcertinaPanel::MasterConcertinaPanel() = default;

MasterConcertinaPanel::~MasterConcertinaPanel()
{
    // Pending animations hold pointers to the child components, so they are stopped before those
    // components are destroyed.
    animator.cancelAllAnimations (false);
    clearContent();
}

void MasterConcertinaPanel::addPanel (std::unique_ptr<juce::Component> content, std::unique_ptr<juce::Component> header)
{
    if (content == nullptr || header == nullptr)
        return;

    addAndMakeVisible (*content);
    addAndMakeVisible (*header);
    // The header's own mouse events are reported here as well; without this, mouseUp would never
    // see a header click.
    header->addMouseListener (this, false);
    panels.emplace_back (std::move (content), std::move (header));
}

void MasterConcertinaPanel::clearContent()
{
    animator.cancelAllAnimations (false);
    expandedIndex = -1;
    // Children are detached before the pairs that own them are destroyed, and each header drops
    // this listener before its pair is popped.
    removeAllChildren();

    while (!panels.empty())
    {
        panels.back().second->removeMouseListener (this);
        panels.pop_back();
    }
}

void MasterConcertinaPanel::setPanelsHeight (int height)
{
    panelHeight = height;
}

void MasterConcertinaPanel::setPanelHeadersHeight (int height)
{
    headerHeight = height;
}

int MasterConcertinaPanel::getNumPanels() const
{
    return (int) panels.size();
}

juce::Component* MasterConcertinaPanel::getPanel (int index) const
{
    return juce::isPositiveAndBelow (index, getNumPanels()) ? panels[(size_t) index].first.get() : nullptr;
}

juce::Component* MasterConcertinaPanel::getHeader (int index) const
{
    return juce::isPositiveAndBelow (index, getNumPanels()) ? panels[(size_t) index].second.get() : nullptr;
}

int MasterConcertinaPanel::getPanelsTotalHeight() const
{
    int total = 0;

    for (int i = 0; i < getNumPanels(); ++i)
        total += i == expandedIndex ? panels[(size_t) i].first->getHeight() : panels[(size_t) i].second->getHeight();

    return total;
}

int MasterConcertinaPanel::getHeaderHeight() const
{
    return headerHeight;
}

int MasterConcertinaPanel::getIndexOfHeader (juce::Component* component) const
{
    for (int i = 0; i < getNumPanels(); ++i)
        if (component != nullptr && panels[(size_t) i].second.get() == component)
            return i;

    return -1;
}

int MasterConcertinaPanel::getCollapsedHeaderHeight() const
{
    // With one panel there are no other headers to share the room, so the full header height
    // applies. With panelHeight 40, headerHeight 20 and five panels: a height of 100 gives
    // (100-40)/4 = 15, a height of 300 gives 65, which is limited to 20, and a height of 30 gives
    // -10/4 = -2, which is raised to 0.
    if (getNumPanels() <= 1)
        return headerHeight;

    // A list lower than one panel would give the headers negative heights.
    return juce::jlimit (0, headerHeight, (getHeight() - panelHeight) / (getNumPanels() - 1));
}

void MasterConcertinaPanel::mouseUp (const juce::MouseEvent& event)
{
    if (!event.mouseWasClicked())
        return;

    const auto index = getIndexOfHeader (event.eventComponent);

    if (index >= 0)
        expandPanelFully (index, true);
}

void MasterConcertinaPanel::resized()
{
    // Animations are cancelled without jumping to their ends, since the loop below sets every
    // bound anyway.
    if (animator.isAnimating())
        animator.cancelAllAnimations (false);

    const int collapsed = getCollapsedHeaderHeight();
    int y = 0;

    for (int i = 0; i < getNumPanels(); ++i)
    {
        auto& component = i == expandedIndex ? *panels[(size_t) i].first : *panels[(size_t) i].second;
        // Each slot is clipped to what is left of the height, so panels past the bottom get 0.
        // With height 100, panelHeight 40, four panels and panel 1 expanded, collapsed is 20 and
        // the slots are 0–20, 20–60, 60–80 and 80–100.
        const int height = juce::jmax (0, juce::jmin (getHeight() - y, i == expandedIndex ? panelHeight : collapsed));
        component.setBounds (0, y, getWidth(), height);
        y += height;
    }
}

void MasterConcertinaPanel::expandPanelFully (int index, bool animate)
{
    // Out-of-range and repeated indices return before panelSelected, so the callback runs only on
    // a change.
    if (index < 0 || index == expandedIndex || index >= getNumPanels())
        return;

    const int collapsed = getCollapsedHeaderHeight();
    expandedIndex = index;

    if (!animate)
    {
        for (int i = 0; i < getNumPanels(); ++i)
        {
            panels[(size_t) i].second->setVisible (i != index);
            panels[(size_t) i].first->setVisible (i == index);
        }

        resized();
    }
    else
    {
        const int width = getWidth();

        for (int i = 0; i < getNumPanels(); ++i)
        {
            auto& [content, header] = panels[(size_t) i];
            // Headers above the expanded panel stack from the top, and those below it start after
            // the content's panelHeight. With collapsed 20, panelHeight 40 and index 1: header 0
            // is at 0, the content at 20, header 2 at 60 and header 3 at 80.
            const juce::Rectangle<int> headerPlace (0, i <= index ? i * collapsed : panelHeight + (i - 1) * collapsed,
                                                    width, collapsed);

            if (i != index && content->isVisible())
            {
                header->setBounds (content->getBounds());
                header->setVisible (true);
                content->setVisible (false);
                animator.animateComponent (header.get(), headerPlace, 1.0f, slideMs, false, 0.0, 0.0);
            }
            else if (i == index && !content->isVisible())
            {
                content->setBounds (header->getBounds());
                header->setVisible (false);
                // The new content starts transparent in the header's place and fades in to full
                // alpha while it grows.
                content->setAlpha (0.0f);
                content->setVisible (true);
                animator.animateComponent (content.get(), {0, i * collapsed, width, panelHeight}, 1.0f, slideMs, false,
                                           0.0, 0.0);
            }
            else if (i != index)
            {
                animator.animateComponent (header.get(), headerPlace, 1.0f, slideMs, false, 0.0, 0.0);
            }
            else
            {
                // Only before the first expansion is a content shown with its header.
                header->setVisible (false);
                animator.animateComponent (content.get(), {0, i * collapsed, width, panelHeight}, 1.0f, slideMs, false,
                                           0.0, 0.0);
            }
        }
    }

    panelSelected (index);
}
