/*
 * Lays out captioned cells row by row in a fixed number of equal-sized columns. addCell wraps each
 * component in a Cell that owns it, makes the Cell a child of the grid and refits the grid's size;
 * the Cell draws its caption in a strip along its top and places the component below it.
 */
#include "GalleryGrid.h"

#include "lookandfeel/VexPalette.h"

namespace corvane::gallery
{
class GalleryGrid::Cell : public juce::Component
{
public:
    Cell (std::unique_ptr<juce::Component> contentToOwn, const juce::String& captionToShow)
        : content (std::move (contentToOwn))
        , caption (captionToShow)
    {
        setName (caption);

        // A cell made by skip has no content and shows only its empty caption.
        if (content != nullptr)
            addAndMakeVisible (*content);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::Label::textColourId).withAlpha (0.7f));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (caption, getLocalBounds().removeFromTop (captionHeight).reduced (2, 0),
                          juce::Justification::centredLeft, 1);
    }

    void resized() override
    {
        // The content fills the cell below the caption strip, inset 4 pixels on every side.
        if (content != nullptr)
            content->setBounds (getLocalBounds().withTrimmedTop (captionHeight).reduced (4));
    }

private:
    std::unique_ptr<juce::Component> content;
    juce::String caption;
};

// Clamping columns to at least 1 keeps the divisions in fitToContent and resized defined.
GalleryGrid::GalleryGrid (int columnCount, int width, int height)
    : columns (juce::jmax (1, columnCount))
    , cellWidth (width)
    , cellHeight (height)
{
}

GalleryGrid::~GalleryGrid() = default;

void GalleryGrid::addCell (std::unique_ptr<juce::Component> component, const juce::String& caption)
{
    cells.push_back (std::make_unique<Cell> (std::move (component), caption));
    addAndMakeVisible (*cells.back());
    fitToContent();
}

void GalleryGrid::skip()
{
    addCell (nullptr, {});
}

void GalleryGrid::fitToContent()
{
    // Rounds up, so 5 cells in 3 columns give (5 + 2) / 3 = 2 rows and a width of min(5, 3) = 3
    // cells.
    const auto rows = ((int) cells.size() + columns - 1) / columns;
    // An empty grid is 0 wide but still one cell high.
    setSize (juce::jmin ((int) cells.size(), columns) * cellWidth, juce::jmax (1, rows) * cellHeight);
    // setSize only calls resized when the size changes, so a cell added without changing the size
    // would otherwise stay unplaced.
    resized();
}

void GalleryGrid::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VEX::windowContentBackgroundColourId));
}

void GalleryGrid::resized()
{
    // Row-major placement: cell i sits in column i % columns and row i / columns.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setBounds ((int) (i % (size_t) columns) * cellWidth, (int) (i / (size_t) columns) * cellHeight,
                             cellWidth, cellHeight);
}
} // namespace corvane::gallery
