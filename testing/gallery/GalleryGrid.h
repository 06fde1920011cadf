#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace corvane::gallery
{
/** A page laid out as a grid of captioned cells on the theme's window background. Each cell owns
    one component, which fills the cell below its caption; the cell is the component's parent, so
    parent-relative fonts see the cell's size. */
class GalleryGrid : public juce::Component
{
public:
    GalleryGrid (int columns, int cellWidth, int cellHeight);
    ~GalleryGrid() override;

    /** Puts the component into the next cell and returns it. */
    template <typename ComponentType>
    ComponentType& add (std::unique_ptr<ComponentType> component, const juce::String& caption)
    {
        auto& added = *component;
        addCell (std::move (component), caption);
        return added;
    }

    /** Leaves the next cell empty, to start a new row of a table. */
    void skip();

    /** Sizes the grid to its cells. */
    void fitToContent();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int captionHeight = 16;

private:
    class Cell;

    void addCell (std::unique_ptr<juce::Component> component, const juce::String& caption);

    int columns, cellWidth, cellHeight;
    std::vector<std::unique_ptr<Cell>> cells;
};
} // namespace corvane::gallery
