/*
 * Places, limits and remembers a resizable window with a native title bar. The constructor shrinks
 * the default size and the minimum to fit every display less a margin, and applies that minimum
 * through the constrainer. It then reads the stored corner and size: a corner well inside a
 * display's user area places the window there, and otherwise the window is centred on the primary
 * display. Stored values pass through getStoredInt, and the destructor writes the bounds back.
 */
#include "ResizableWindow.h"

#include "WindowDisplays.h"
#include "WindowIDs.h"
#include "model/WholeNumber.h"

namespace UI
{
namespace
{
constexpr int defaultWidth = 1024;
constexpr int defaultHeight = 720;
// Room left around a default window on every display.
constexpr int displayMargin = 80;
// How far inside a display's right and bottom edges a stored corner must lie to be accepted.
constexpr int cornerInset = 24;
constexpr int maxCoordinate = 1000000;
constexpr int maxSize = 100000;

/** A stored size cut to a display's user area: no window opens larger than the display it is on,
    whatever a hand-edited "state.xml" asks for. */
juce::Rectangle<int> sizeWithin (int width, int height, juce::Rectangle<int> userArea)
{
    // Only shrinks: a stored 3000 by 2000 on a 1920 by 1040 area gives 1920 by 1040, while 800 by
    // 600 stays as it is.
    return {juce::jmin (width, userArea.getWidth()), juce::jmin (height, userArea.getHeight())};
}
} // namespace

ResizableWindow::ResizableWindow (juce::StringRef title, juce::Colour backgroundColour, int buttonsWanted,
                                  int minimumWidth, int minimumHeight, const juce::ValueTree& stateTree,
                                  std::function<void()> onClose)
    : WindowWithState (title, backgroundColour, buttonsWanted, std::move (onClose), stateTree)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);

    const auto displays = WindowDisplays::get().getDisplays();
    int width = defaultWidth, height = defaultHeight;

    // The smallest display governs. A 1280x720 user area leaves 1200x640 of usable room, so the
    // default 1024x720 becomes 1024x640, and the minimum is cut the same way. A display smaller
    // than the margin gives 0.
    for (const auto& display : displays)
    {
        const int usableWidth = juce::jmax (0, display.userArea.getWidth() - displayMargin);
        const int usableHeight = juce::jmax (0, display.userArea.getHeight() - displayMargin);
        width = juce::jmin (width, usableWidth);
        height = juce::jmin (height, usableHeight);
        minimumWidth = juce::jmin (minimumWidth, usableWidth);
        minimumHeight = juce::jmin (minimumHeight, usableHeight);
    }

    contentMinimum = {minimumWidth, minimumHeight};
    applyMinimumSize();
    setConstrainer (&constrainer);

    setVisible (true);
    juce::Process::makeForegroundProcess();

    // getX() and getY() serve as the defaults when no valid corner is stored.
    const int x = getStoredInt (IDs::windowX, getX(), -maxCoordinate, maxCoordinate);
    const int y = getStoredInt (IDs::windowY, getY(), -maxCoordinate, maxCoordinate);
    const auto* display = WindowDisplays::getDisplayForPoint (displays, {x, y});

    if (display == nullptr)
        display = WindowDisplays::getPrimaryDisplay (displays);

    const int w = getStoredInt (IDs::windowWidth, width, 1, maxSize);
    const int h = getStoredInt (IDs::windowHeight, height, 1, maxSize);

    if (display != nullptr)
    {
        const auto area = display->userArea;

        // The corner must lie at least cornerInset inside the right and bottom edges. On a user
        // area starting at 0 and 1920 wide, x up to 1895 passes and 1896 does not. For an area
        // narrower than the inset, jmax makes the bound equal the area's left edge, so no corner
        // passes.
        if (x >= area.getX() && y >= area.getY() &&
            x < area.getX() + juce::jmax (area.getWidth(), cornerInset) - cornerInset &&
            y < area.getY() + juce::jmax (area.getHeight(), cornerInset) - cornerInset)
        {
            setBoundsConstrained (sizeWithin (w, h, area).withPosition (x, y));
            return;
        }
    }

    // Centred on the primary display with the stored size, unconstrained but for the display's size.
    const auto* primary = WindowDisplays::getPrimaryDisplay (displays);

    // With no displays reported, the window keeps its stored or default size at the origin.
    if (primary == nullptr)
    {
        setBounds (0, 0, w, h);
        return;
    }

    setBounds (sizeWithin (w, h, primary->userArea).withCentre (primary->userArea.getCentre()));
}

ResizableWindow::~ResizableWindow()
{
    setState (IDs::windowX, getX());
    setState (IDs::windowY, getY());
    setState (IDs::windowWidth, getWidth());
    setState (IDs::windowHeight, getHeight());
    setConstrainer (nullptr);
}

void ResizableWindow::stateChanged()
{
    // Each missing or invalid key falls back to the window's current value, so a state change with
    // only windowX moves the window without resizing it.
    const int x = getStoredInt (IDs::windowX, getX(), -maxCoordinate, maxCoordinate);
    const int y = getStoredInt (IDs::windowY, getY(), -maxCoordinate, maxCoordinate);
    juce::Rectangle<int> bounds (x, y, getStoredInt (IDs::windowWidth, getWidth(), 1, maxSize),
                                 getStoredInt (IDs::windowHeight, getHeight(), 1, maxSize));
    const auto displays = WindowDisplays::get().getDisplays();

    // The size is cut only when the stored corner lies on a display; an off-display corner goes to
    // the constrainer as stored.
    if (const auto* display = WindowDisplays::getDisplayForPoint (displays, {x, y}))
        bounds = sizeWithin (bounds.getWidth(), bounds.getHeight(), display->userArea).withPosition (x, y);

    setBoundsConstrained (bounds);
}

void ResizableWindow::applyMinimumSize()
{
    const auto frame = getFrame();
    // Content of 1200x830 in a frame of 8 on each side, 30 on top and 8 at the bottom gives a
    // minimum of 1216x868, plus menuBarAllowance in height.
    constrainer.setMinimumSize (contentMinimum.x + frame.getLeftAndRight(),
                                contentMinimum.y + frame.getTopAndBottom() + menuBarAllowance);
}

void ResizableWindow::setMinResizeLimits (int minimumWidth, int minimumHeight)
{
    contentMinimum = {minimumWidth, minimumHeight};
    applyMinimumSize();
    const auto frame = getFrame();

    const auto displays = WindowDisplays::get().getDisplays();

    for (const auto& display : displays)
        if (display.isMain)
            constrainer.setMaximumSize (display.userArea.getWidth() + frame.getLeftAndRight(),
                                        display.userArea.getHeight() + frame.getTopAndBottom());
}

int ResizableWindow::getStoredInt (const juce::Identifier& property, int defaultValue, int lowest, int highest) const
{
    const auto value = getState (property, {});
    // Truncation reads "12.9" as 12 and "-3.5" as -3 before the range check.
    const auto number = shared::parseWholeNumber (value, shared::Fractions::truncated);

    if (!number)
        return defaultValue;

    if (*number < lowest || *number > highest)
    {
        juce::Logger::writeToLog ("Window state: " + property.toString() + " " + value.toString() +
                                  " is out of range; the default is used");
        return defaultValue;
    }

    return (int) *number;
}

juce::BorderSize<int> ResizableWindow::getFrame() const
{
    if (const auto frame = WindowDisplays::get().getFrame())
        return *frame;

    if (auto* peer = getPeer())
        if (auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}
} // namespace UI
