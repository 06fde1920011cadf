// The EQ curve: labelled with user bands, both shelves and a selected thumb; in coefficient mode;
// disabled (blurred); unlabelled at the EQ panel's small size.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "eqeditor/EqCurve.h"
#include "testing/gui/EqTestChannel.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;

/** One curve on a channel of its own, filling the cell or at a fixed size in its middle. */
class CurveCell : public juce::Component
{
public:
    enum class Look
    {
        editing,
        coefficients,
        disabled
    };

    CurveCell (bool labelled, Look lookToShow, juce::Point<int> fixedSize = {})
        : curve (labelled)
        , look (lookToShow)
        , size (fixedSize)
    {
        channel.setShowcase();

        if (look == Look::coefficients)
            channel.setCoefficientsAndMode();

        curve.setModel (channel.channel, channel.service(), nullptr);
        addAndMakeVisible (curve);
    }

    void resized() override
    {
        curve.setBounds (size.x > 0 ? getLocalBounds().withSizeKeepingCentre (size.x, size.y) : getLocalBounds());

        // The 1 kHz band selected, as after a click on its thumb.
        if (auto* band = curve.getFilterBand (1); band != nullptr && look == Look::editing)
        {
            band->getThumb().setSelected (true);
            band->getThumb().mouseDownCallback (&band->getThumb());
        }

        if (look == Look::disabled && curve.isEnabled() && !curve.getBounds().isEmpty())
            curve.setEnabled (false);
    }

private:
    test::EqTestChannel channel;
    EqCurve curve;
    Look look;
    juce::Point<int> size;
};

std::unique_ptr<juce::Component> createEqCurvePage()
{
    // A cell's content is 8 pixels narrower and 24 lower than the cell.
    auto grid = std::make_unique<GalleryGrid> (2, 738, 424);
    grid->add (std::make_unique<CurveCell> (true, CurveCell::Look::editing),
               "730 x 400: user bands at 120 Hz, 1 kHz (selected), 4 kHz; LS 80 Hz, HS 10 kHz");
    grid->add (std::make_unique<CurveCell> (true, CurveCell::Look::coefficients),
               "coefficient mode: the device's coefficients, no thumbs, no fill");
    grid->add (std::make_unique<CurveCell> (true, CurveCell::Look::disabled), "disabled: blurred, darkened");
    grid->add (std::make_unique<CurveCell> (false, CurveCell::Look::editing, juce::Point<int> (500, 250)),
               "unlabelled 500 x 250");
    return grid;
}

const GalleryPageRegistration eqCurve ("EQ curve", createEqCurvePage);
} // namespace
} // namespace corvane::gallery
