// The EQ editor's areas, placement, painting and the animation between its two looks.

#include "EqPanel.h"

#include "lookandfeel/VexPalette.h"

namespace
{
// Pixel caps on the heights of the header, the banner and the bottom control strip.
constexpr int headerHeightLimit = 65, bannerHeightLimit = 65, bottomHeightLimit = 120;

/** The bottom strip's height for a panel of height h: at most 120 and at most 30 % of it. */
int bottomStripHeight (int h)
{
    // With h = 300 this gives (int) 90 = 90; with h = 520 it gives 156, which is capped at 120.
    return juce::jmin (bottomHeightLimit, (int) (0.3 * h));
}
} // namespace

// The header takes the top min(65, h) pixels. The bottom strip and the banner are both anchored to
// the panel's bottom edge, and the curve fills the space between the header and whichever of the
// two is shown. For h = 520: header 65, rest 455, bottom 120, banner 65, and the curve is 335 tall
// with controls or 390 without.
void EqPanel::calculateBounds()
{
    const auto w = getWidth(), h = getHeight();
    const auto header = juce::jmin (headerHeightLimit, h);
    const auto rest = h - header;
    // Clamped to rest so the strip never reaches into the header; for h = 70 rest is 5, so the
    // strip is 5 tall.
    const auto bottom = juce::jmin (rest, bottomStripHeight (h));
    const auto bannerHeight = juce::jmin (bannerHeightLimit, rest);

    wholeArea = getLocalBounds();
    headerArea = {0, 0, w, header};
    bottomArea = {0, h - bottom, w, bottom};
    bannerArea = {0, h - bannerHeight, w, bannerHeight};
    // The curve's height is measured against the look that is chosen, not against the other one,
    // so the curve ends where the strip or the banner begins.
    curveArea = {0, header, w,
                 rest - juce::jmin (rest, areControlsVisible() ? bottomStripHeight (h) : bannerHeightLimit)};
}

// The controls and the banner are shown in turn, never together. The header's bypass button also
// needs fullControls. The curve only takes input while the EQ is available.
void EqPanel::updateComponentsVisibility()
{
    const bool visible = areControlsVisible();

    for (auto* component : getFadingControls())
        component->setVisible (visible);

    for (auto* component : std::initializer_list<juce::Component*>{&bandLabel, &previousBandButton, &nextBandButton,
                                                                   &addBandButton, &removeBandButton})
        component->setVisible (visible);

    bypassButton.setVisible (visible && fullControls);
    banner->setVisible (!visible);
    curve.setEnabled (eqAvailable);
}

// These are the controls that startAnimationTask fades. The band navigation buttons only switch
// visibility in updateComponentsVisibility.
juce::Array<juce::Component*> EqPanel::getFadingControls()
{
    return {&frequencyKnob, &gainKnob, &qualityKnob, &undoButton, &redoButton, &eqBypassButton};
}

bool EqPanel::isAnimating() const
{
    return animator.isAnimating();
}

// Any pending timer and running animation are dropped without jumping to their end, so the new
// animation starts from where the components are now. The curve then moves to curveArea in either
// look.
void EqPanel::startAnimationTask()
{
    stopTimer();
    animator.cancelAllAnimations (false);
    animator.animateComponent (&curve, curveArea, 1.0f, animationMs, false, 0.0, 0.0);
    // The banner is collapsed to zero height at the bottom edge of its area, so that when it is
    // animated in below it grows upward.
    banner->setBounds (bannerArea.getX(), bannerArea.getBottom(), bannerArea.getWidth(), 0);

    if (areControlsVisible())
    {
        for (auto* component : getFadingControls())
            animator.fadeIn (component, fadeMs);
    }
    else
    {
        animator.animateComponent (banner.get(), bannerArea, 1.0f, animationMs, false, 0.0, 0.0);

        for (auto* component : getFadingControls())
            animator.fadeOut (component, fadeMs);
    }

    // A little after the animation, its end state is made final and painted.
    startTimer (animationMs + 50);
}

// cancelAllAnimations(true) snaps every component to its target. The repaint lets paint, which
// checks isAnimating, draw the final state.
void EqPanel::timerCallback()
{
    stopTimer();
    animator.cancelAllAnimations (true);
    repaint();
}

void EqPanel::resized()
{
    // A resize during an animation first snaps it to its end; otherwise the animator could keep
    // moving components over the bounds set below.
    animator.cancelAllAnimations (true);
    // This must run before placeControls, which reads bottomArea and headerArea.
    calculateBounds();
    updateComponentsVisibility();
    curve.setBounds (curveArea);
    banner->setBounds (bannerArea);
    placeControls();
}

void EqPanel::placeControls()
{
    const auto w = getWidth();
    const auto strip = bottomArea;
    const auto hb = strip.getHeight();

    // The knobs: GAIN in the middle, FREQ and Q beside it.
    knobSpacing = w >= 712 ? juce::jmin (80, (w - 492) / 11) : 20;
    // For w >= 712 the spacing is (w - 492) / 11, capped at 80. For example, w = 712 gives 20 and
    // w = 1372 gives 80. Narrower panels keep 20.
    const auto s = knobSpacing;
    // The knob row needs about 8 * s + 492 pixels. With w = 600 and s = 20 that is 652, so scale =
    // 0.92. Wider panels keep scale 1.
    const auto scale = juce::jmin (1.0, w / (8.0 * s + 492.0));
    // a is the FREQ/Q size and b the GAIN size, each also limited by the strip height. With hb =
    // 120 and scale 1: a = min(94, 86) = 86 and b = min(112, 96) = 96.
    const auto a = juce::jmin (juce::roundToInt (94.0 * scale), (int) (0.72 * hb));
    const auto b = juce::jmin (juce::roundToInt (112.0 * scale), (int) (0.8 * hb));
    const auto gainX = strip.getX() + (strip.getWidth() - b) / 2;
    const auto gainY = strip.getY() + (hb - b) / 2 + 5;
    gainKnob.setBounds (gainX, gainY, b, b);
    // Each side knob gets a b-wide slot placed s pixels from GAIN, and sits centred in that slot
    // at GAIN's vertical centre.
    frequencyKnob.setBounds (gainX - (s + b) + (b - a) / 2, gainY + (b - a) / 2, a, a);
    qualityKnob.setBounds (gainX + (s + b) + (b - a) / 2, gainY + (b - a) / 2, a, a);

    // Band navigation left of FREQ.
    const auto left = strip.withRight (juce::jmax (strip.getX(), frequencyKnob.getX()));
    // The region runs from the strip's left edge to FREQ's left edge. The jmax keeps its width
    // from going negative.
    const auto lw = left.getWidth();
    const auto labelX = left.getX() + (lw - 65) / 2;
    // The label (13 tall), the gap and the add/remove row (18 tall, at +23) make a 41-pixel block
    // that is centred vertically.
    const auto labelY = strip.getY() + (hb - 41) / 2;
    bandLabel.setBounds (labelX, labelY, 65, 13);
    previousBandButton.setBounds (labelX - 14, labelY - 8, 22, 29);
    nextBandButton.setBounds (labelX + 65 - 8, labelY - 8, 22, 29);
    // Remove ends 3 px left of the middle and add starts 3 px right of it, each at most 23 wide.
    // With lw = 200, remove spans x 74..97 and add spans 103..126 from the region's left.
    const auto half = juce::jmin (lw, lw / 2);
    removeBandButton.setBounds (left.getX() + half - juce::jmin (26, half), labelY + 23,
                                juce::jmax (3, juce::jmin (26, half)) - 3, 18);
    addBandButton.setBounds (left.getX() + half + 3, labelY + 23, juce::jmax (0, juce::jmin (26, lw - half) - 3), 18);

    // Undo, redo and BYPASS EQ right of Q.
    const auto rightX = juce::jmin (strip.getRight(), qualityKnob.getRight());
    auto right = juce::Rectangle<int> (rightX, strip.getY(), strip.getRight() - rightX, hb);
    // The region shrinks by 13 % of its width on each side and 28 % of its height at top and
    // bottom, then loses a quarter of its width on the left.
    right = right.reduced ((int) (0.13 * right.getWidth()), (int) (0.28 * hb));
    right.removeFromLeft (right.getWidth() / 4);
    // The block is 90 to 120 wide and at least 58 tall. With hb = 120 the reduced height is 54, so
    // the block is 58.
    auto block = right.withSizeKeepingCentre (juce::jmax (90, juce::jmin (120, right.getWidth())),
                                              juce::jmax (58, right.getHeight()));
    const auto blockWidth = block.getWidth();
    // The bottom 45 % goes to BYPASS EQ: 26 of 58. The top 32 loses 1 more, leaving icons 26 tall.
    eqBypassButton.setBounds (block.removeFromBottom ((int) (0.45 * block.getHeight())));
    const auto top = block.withTrimmedBottom ((int) (0.05 * block.getHeight()));
    const auto iconHeight = juce::jmin (26, top.getHeight());
    // The icons sit on either side of a 10-pixel gap at the block's middle. For a width of 120: c
    // = 55 and u = 55, so undo spans 28..55 and redo spans 65..92.
    const auto c = blockWidth / 2 - 5;
    const auto u = blockWidth - c - juce::jmin (10, blockWidth - c);
    redoButton.setBounds (top.getX() + blockWidth - c, top.getY(), juce::jmin (27, c), iconHeight);
    undoButton.setBounds (top.getX() + u - juce::jmin (27, u), top.getY(), juce::jmin (27, u), iconHeight);

    // The header: the chooser on the left, the buttons from the right end.
    auto inner = headerArea.withTrimmedLeft (27).withTrimmedRight (27).withTrimmedTop (20).withTrimmedBottom (20);
    chooserArea = inner.removeFromLeft (juce::jmin (280, inner.getWidth()));
    chooser.setBounds (chooserArea.getX(), chooserArea.getY(), juce::jmax (0, chooserWidth), chooserArea.getHeight());

    // k is the square button size. For w = 800 with fullControls: 466 px remain after the chooser,
    // 7.5 % of that is 34, and the height limit makes k = 25 with g = 12.
    const auto k = juce::jmin (inner.getHeight(), (int) (inner.getWidth() * (fullControls ? 0.075 : 0.13)));
    const auto g = (int) (0.49 * k);
    // Slots are taken from the right end, never more than what is left, so narrow headers shrink
    // the leftmost slots to zero.
    const auto take = [&inner] (int width) { return inner.removeFromRight (juce::jmin (width, inner.getWidth())); };

    if (fullControls && areControlsVisible())
    {
        const auto piece = take ((int) (3.5 * k));
        bypassButton.setBounds (piece.withSizeKeepingCentre ((int) (3.5 * k), k));
    }

    // From right to left: bypass, a k gap, reset, paste, copy (g gaps between them), a k gap, then
    // solo and mute.
    take (k);

    if (fullControls)
    {
        resetButton.setBounds (take (k));
        take (g);
        pasteButton.setBounds (take (k));
        take (g);
        copyButton.setBounds (take (k));
        take (k);
    }

    soloButton.setBounds (take (k));
    take (g);
    muteButton.setBounds (take (k));
}

void EqPanel::paint (juce::Graphics& g)
{
    const auto colour = findColour (VEX::accentColourId);
    g.setColour (colour);
    g.fillRect (getLocalBounds().removeFromTop (juce::jmin (headerHeightLimit, getHeight())));

    // The fill starts at the curve's current bottom rather than at bottomArea's top, so during an
    // animation the colour follows the curve's edge.
    if (!(coefficientMode && !eqAvailable && !isAnimating()))
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (bottomArea.getX(), curve.getBottom(),
                                                              bottomArea.getRight(), bottomArea.getBottom()));
}
