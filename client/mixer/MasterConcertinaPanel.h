#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

/** A concertina of panels, each a header and a content: exactly one panel is expanded and shows
    its content, the others show their headers. A click on a collapsed header expands that panel
    with a 400 ms slide and reports it through `panelSelected`. Message thread. */
class MasterConcertinaPanel : public juce::Component
{
public:
    static constexpr int slideMs = 400;

    MasterConcertinaPanel();
    ~MasterConcertinaPanel() override;

    /** Adds and shows the content and then the header, and listens to clicks on the header. */
    void addPanel (std::unique_ptr<juce::Component> content, std::unique_ptr<juce::Component> header);

    /** Expands panel `index`; nothing when it is negative or already expanded. */
    void expandPanelFully (int index, bool animate);

    /** Removes every panel; none is expanded afterwards. */
    void clearContent();

    void setPanelsHeight (int height);
    void setPanelHeadersHeight (int height);
    int getNumPanels() const;

    /** The content of the panel, null when out of range. */
    juce::Component* getPanel (int index) const;

    /** The header of the panel, null when out of range. */
    juce::Component* getHeader (int index) const;

    /** The height of the expanded content and of every other panel's header together. */
    int getPanelsTotalHeight() const;

    int getHeaderHeight() const;
    int getExpandedIndex() const noexcept { return expandedIndex; }

    /** The panel of the header, -1 when the component is no header. */
    int getIndexOfHeader (juce::Component* component) const;

    bool isAnimating() const { return animator.isAnimating(); }

    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

protected:
    /** Told the panel that was expanded. */
    virtual void panelSelected (int index) = 0;

    /** The height of a collapsed header at the current size: never more than the header height,
        and 0 rather than negative when the panels do not fit. */
    int getCollapsedHeaderHeight() const;

private:
    int expandedIndex = -1;
    std::vector<std::pair<std::unique_ptr<juce::Component>, std::unique_ptr<juce::Component>>> panels;
    juce::ComponentAnimator animator;
    int headerHeight = 20;
    int panelHeight = 40;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterConcertinaPanel)
};
