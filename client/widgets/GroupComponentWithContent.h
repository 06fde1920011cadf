#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A group box without a drawn outline that owns one content component filling its bounds; an
    optional function paints it. */
class GroupComponentWithContent : public juce::GroupComponent
{
public:
    explicit GroupComponentWithContent (juce::StringRef name);
    ~GroupComponentWithContent() override;

    /** Replaces (and deletes) the earlier content and shows the new one. */
    void addContent (std::unique_ptr<juce::Component>);

    /** The content, still owned by the group, or null. */
    juce::Component* getContent() const { return content.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (juce::Graphics&, juce::Rectangle<int>)> onPaint;

private:
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupComponentWithContent)
};
