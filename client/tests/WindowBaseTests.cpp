// The window bases: placement from the stored bounds on given displays, size limits, the close
// button, the bounds stored at destruction, the header wrapper and the scaling watcher.

#include "testing/MessagePump.h"
#include "testing/gui/FixedDisplays.h"
#include "testing/gui/ScopedTheme.h"
#include "windows/VexWindow.h"
#include "windows/WindowIDs.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = UI::IDs;
using Layout = corvane::test::FixedDisplays;

juce::ValueTree makeState (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree state ("EqWindow");

    for (const auto& [name, value] : properties)
        state.setProperty (name, value, nullptr);

    return state;
}

juce::BorderSize<int> frameOf (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}

struct WindowBaseTest : ::testing::Test
{
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
};

TEST_F (WindowBaseTest, PlacementFromStoredBounds)
{
    // The primary display, and a second one to its left: positions there are negative.
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    // The second display lies entirely left of the primary one, so a stored x of -1500 falls on a
    // real display and is expected to be kept as it is.
    Layout layout{Layout::makeDisplay (screen, 1.0, true), Layout::makeDisplay ({-1920, 0, 1920, 1080})};
    // Expected rectangle for a refused position: the stored size with its centre on the primary
    // display's middle, (960, 540); for 700 x 600 that gives (610, 240, 700, 600).
    const auto centred = [] (int w, int h) { return juce::Rectangle<int> (w, h).withCentre ({960, 540}); };

    struct Case
    {
        const char* name;
        juce::ValueTree state;
        juce::Rectangle<int> expected;
    };
    // The cases fix the edges of acceptance. A window reaching 24 pixels onto the display is
    // centred and 25 pixels is kept, and the same holds toward the bottom. Sizes under the 550 x
    // 520 minimum are raised only when the position is kept. Text, negative or huge values fall
    // back to 1024 x 720, while 100,000 pixels is cut to 1920 x 1080.
    const Case cases[] = {
        {"stored and accepted",
         makeState ({{IDs::windowX, 330}, {IDs::windowY, 120}, {IDs::windowWidth, 700}, {IDs::windowHeight, 600}}),
         {330, 120, 700, 600}},
        {"as text, as state.xml gives it",
         makeState (
             {{IDs::windowX, "330"}, {IDs::windowY, "120"}, {IDs::windowWidth, "700"}, {IDs::windowHeight, "600"}}),
         {330, 120, 700, 600}},
        {"24 pixels inside the right edge: centred",
         makeState ({{IDs::windowX, 1920 - 24}, {IDs::windowY, 0}, {IDs::windowWidth, 700}, {IDs::windowHeight, 600}}),
         centred (700, 600)},
        {"25 pixels inside the right edge: accepted",
         makeState ({{IDs::windowX, 1920 - 25}, {IDs::windowY, 0}, {IDs::windowWidth, 700}, {IDs::windowHeight, 600}}),
         {1895, 0, 700, 600}},
        {"24 pixels above the bottom: centred",
         makeState ({{IDs::windowX, 0}, {IDs::windowY, 1080 - 24}, {IDs::windowWidth, 700}, {IDs::windowHeight, 600}}),
         centred (700, 600)},
        {"left of the primary display, as text",
         makeState (
             {{IDs::windowX, "-1500"}, {IDs::windowY, "100"}, {IDs::windowWidth, "700"}, {IDs::windowHeight, "600"}}),
         {-1500, 100, 700, 600}},
        {"too small, accepted: raised to the minimum",
         makeState ({{IDs::windowX, 10}, {IDs::windowY, 10}, {IDs::windowWidth, 100}, {IDs::windowHeight, 50}}),
         {10, 10, 550, 520}},
        {"too small, centred: kept",
         makeState ({{IDs::windowX, -5000}, {IDs::windowY, 10}, {IDs::windowWidth, 100}, {IDs::windowHeight, 50}}),
         centred (100, 50)},
        {"nothing stored: the default size", makeState ({{IDs::windowX, 20}, {IDs::windowY, 20}}), {20, 20, 1024, 720}},
        {"bad values: defaults",
         makeState ({{IDs::windowX, 20}, {IDs::windowY, 20}, {IDs::windowWidth, "wide"}, {IDs::windowHeight, -300}}),
         {20, 20, 1024, 720}},
        {"huge sizes: defaults",
         makeState (
             {{IDs::windowX, 20}, {IDs::windowY, 20}, {IDs::windowWidth, 1e9}, {IDs::windowHeight, "99999999999"}}),
         {20, 20, 1024, 720}},
        {"100,000 pixels, accepted: cut to the display",
         makeState ({{IDs::windowX, 20}, {IDs::windowY, 20}, {IDs::windowWidth, 100000}, {IDs::windowHeight, 100000}}),
         {20, 20, 1920, 1080}},
        {"100,000 pixels, centred: cut to the display",
         makeState (
             {{IDs::windowX, -5000}, {IDs::windowY, 20}, {IDs::windowWidth, 100000}, {IDs::windowHeight, "100000"}}),
         screen},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each window is built from its case's tree with 550 x 520 as the minimum content size, an
        // empty close callback and a null last argument.
        UI::VexWindow window ("EQ", 550, 520, c.state, {}, nullptr);
        // frameOf gives an empty border when there is no peer or the peer reports no frame, so the
        // checks below then compare plain content sizes.
        const auto frame = frameOf (window);
        EXPECT_EQ (window.getBounds(), c.expected);
        // The constrainer works on outer bounds, so its minimum width is the content minimum plus
        // the frame's left and right borders, here 550 plus the frame.
        EXPECT_EQ (window.getConstrainer()->getMinimumWidth(), 550 + frame.getLeftAndRight());
        // Construction marks the window open in the tree it was given, whichever case placed it.
        EXPECT_TRUE ((bool) c.state[IDs::windowOpen]);
    }

    // Bounds stored later are cut in the same way.
    auto state =
        makeState ({{IDs::windowX, 330}, {IDs::windowY, 120}, {IDs::windowWidth, 700}, {IDs::windowHeight, 600}});
    UI::VexWindow window ("EQ", 550, 520, state, {}, nullptr);
    // setProperty returns the tree, so the two calls chain. stateChanged is then called by hand,
    // and the new 100,000-pixel size is expected cut to 1920 x 1080 while the stored 330, 120
    // position stays.
    state.setProperty (IDs::windowWidth, 100000, nullptr).setProperty (IDs::windowHeight, 100000, nullptr);
    window.stateChanged();
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (330, 120, 1920, 1080));
}

TEST_F (WindowBaseTest, LimitsFollowTheDisplays)
{
    // A 1280 x 775 display lowers the minimum height to 695 and the default size to 1024 x 695;
    // the maximum comes only with setMinResizeLimits.
    Layout layout{Layout::makeDisplay ({0, 0, 1280, 775}, 1.0, true)};
    auto state = makeState ({});
    // The requested 830 content height does not fit the 775-pixel display, so the minimum drops to
    // 695 while the 1200 width minimum stays. The window itself opens at that height.
    UI::VexWindow window ("MAIN", 1200, 830, state, {}, nullptr);
    const auto frame = frameOf (window);
    auto* constrainer = window.getConstrainer();
    EXPECT_EQ (constrainer->getMinimumWidth(), 1200 + frame.getLeftAndRight());
    EXPECT_EQ (constrainer->getMinimumHeight(), 695 + frame.getTopAndBottom());
    EXPECT_EQ (window.getHeight(), 695);
    // Before setMinResizeLimits the maximum is left open; the test only demands it above 100,000.
    EXPECT_GT (constrainer->getMaximumWidth(), 100000);

    // After the call the minimums follow the given 680 x 300 and the maximum becomes the display's
    // 1280 x 775, each plus the frame.
    window.setMinResizeLimits (680, 300);
    EXPECT_EQ (constrainer->getMinimumWidth(), 680 + frame.getLeftAndRight());
    EXPECT_EQ (constrainer->getMinimumHeight(), 300 + frame.getTopAndBottom());
    EXPECT_EQ (constrainer->getMaximumWidth(), 1280 + frame.getLeftAndRight());
    EXPECT_EQ (constrainer->getMaximumHeight(), 775 + frame.getTopAndBottom());

    // Without displays the defaults and the minimum stay.
    Layout none{};
    auto other = makeState ({});
    // The empty layout leaves nothing to measure, so the requested 830 stays as the minimum
    // height.
    UI::VexWindow bare ("MAIN", 1200, 830, other, {}, nullptr);
    EXPECT_EQ (bare.getConstrainer()->getMinimumHeight(), 830 + frameOf (bare).getTopAndBottom());
}

TEST_F (WindowBaseTest, CloseButtonAndStoredBounds)
{
    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    auto state =
        makeState ({{IDs::windowX, 100}, {IDs::windowY, 100}, {IDs::windowWidth, 800}, {IDs::windowHeight, 600}});

    // An empty callback: only the state changes, and the window stays.
    auto window = std::make_unique<UI::VexWindow> ("EQ", 550, 520, state, nullptr, nullptr);
    // With a null callback the press only writes windowOpen as false. The window is neither hidden
    // nor deleted.
    window->closeButtonPressed();
    EXPECT_FALSE ((bool) state[IDs::windowOpen]);
    EXPECT_TRUE (window->isVisible());

    // The bounds at destruction are stored; windowOpen is left as it is.
    window->setBounds (200, 150, 900, 700);
    // Destroying the window writes its last bounds, 200, 150, 900 x 700, into the tree and leaves
    // windowOpen false as the press set it.
    window.reset();
    EXPECT_EQ ((int) state[IDs::windowX], 200);
    EXPECT_EQ ((int) state[IDs::windowY], 150);
    EXPECT_EQ ((int) state[IDs::windowWidth], 900);
    EXPECT_EQ ((int) state[IDs::windowHeight], 700);
    EXPECT_FALSE ((bool) state[IDs::windowOpen]);

    // A callback that deletes the window from inside the press.
    std::unique_ptr<UI::VexWindow> owned;
    // The callback resets the very unique_ptr that owns the window while closeButtonPressed is
    // still on the stack. The test expects the pointer empty afterwards and windowOpen cleared.
    owned = std::make_unique<UI::VexWindow> (
        "EQ", 550, 520, state, [&owned] { owned.reset(); }, nullptr);
    // A new window on the shared tree sets windowOpen back to true.
    EXPECT_TRUE ((bool) state[IDs::windowOpen]);
    owned->closeButtonPressed();
    EXPECT_EQ (owned, nullptr);
    EXPECT_FALSE ((bool) state[IDs::windowOpen]);
}

TEST_F (WindowBaseTest, HeaderWrapperLayout)
{
    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    auto state =
        makeState ({{IDs::windowX, 10}, {IDs::windowY, 10}, {IDs::windowWidth, 800}, {IDs::windowHeight, 600}});
    juce::String title ("METERING");
    UI::VexWindow window (title, 300, 60, state, {}, nullptr);
    // The label below still shows "METERING", so the window keeps its own copy of the title taken
    // at construction.
    title = "CHANGED";
    auto body = std::make_unique<juce::Component>();
    auto* content = body.get();
    // setContent wraps the body in a component named "VexWindowContent"; getContentComponent
    // returns that wrapper, not the body.
    window.setContent (std::move (body), true);
    auto* wrapper = window.getContentComponent();
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getName(), "VexWindowContent");
    juce::Label* label = nullptr;

    // The label is found by its component name, not by its place among the children.
    for (auto* child : wrapper->getChildren())
        if (child->getName() == "WindowHeaderLabel")
            label = dynamic_cast<juce::Label*> (child);

    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "METERING");

    struct Case
    {
        int width, height;
        bool full;
        juce::Rectangle<int> contentBounds;
    };
    // At 699 wide the label is hidden and the body gets 671 x 288 at (14, 98): 14 pixels at each
    // side, 98 above and 14 below. At 700 the label shows and the body widens by one. At 400 x 50
    // the height would be negative and is held at 0, at y 64.
    for (const auto& c : {Case{699, 400, false, {14, 98, 671, 288}}, Case{700, 400, true, {14, 98, 672, 288}},
                          Case{400, 50, false, {14, 64, 372, 0}}})
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        wrapper->setSize (c.width, c.height);
        EXPECT_EQ (label->isVisible(), c.full);
        EXPECT_EQ (content->getBounds(), c.contentBounds);
        // The label starts at the right end of a 134-pixel span centred in the wrapper. For 699
        // that is (699 - 134) / 2 + 134 = 416, and its width is 699 - 416 - 39 = 244, never below
        // 0. Its height is the wrapper's, capped at 84.
        const int logoRight = (c.width - 134) / 2 + 134;
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (logoRight, 0, juce::jmax (0, c.width - logoRight - 39),
                                                             juce::jmin (c.height, 84)));
    }
}

TEST_F (WindowBaseTest, HeaderLineOnlyInTheDarkTheme)
{
    Layout layout{Layout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};

    for (auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (corvane::test::ScopedTheme::getName (themeId));
        // Within each pass, this theme replaces the fixture's dark one.
        corvane::test::ScopedTheme scoped (themeId);
        auto state =
            makeState ({{IDs::windowX, 10}, {IDs::windowY, 10}, {IDs::windowWidth, 800}, {IDs::windowHeight, 600}});
        UI::VexWindow window ("EQ", 300, 60, state, {}, nullptr);
        window.setContent (std::make_unique<juce::Component>(), true);
        auto* wrapper = window.getContentComponent();
        wrapper->setSize (800, 300);
        // The snapshot is taken at scale 1, so pixel coordinates equal component coordinates.
        const auto image = wrapper->createComponentSnapshot (wrapper->getLocalBounds(), true, 1.0f);
        const auto header = wrapper->findColour (juce::ResizableWindow::backgroundColourId);
        const bool dark = themeId == VEX::ThemeId::dark;
        const auto expectedLine = dark ? wrapper->findColour (VEX::outlineColourId) : header;
        // Row 83 is the header's bottom line: the outline colour in dark, the header background in
        // light, so no line shows there. Row 60 lies in the header and row 200 in the content
        // area.
        EXPECT_EQ (image.getPixelAt (5, 83).getARGB(), expectedLine.getARGB());
        EXPECT_EQ (image.getPixelAt (5, 60).getARGB(), header.getARGB());
        EXPECT_EQ (image.getPixelAt (5, 200).getARGB(),
                   wrapper->findColour (VEX::windowContentBackgroundColourId).getARGB());
    }
}

// Writes "name scale" into a log shared with the watcher's callback, so the order of all calls can
// be checked together.
struct RecordingListener : ScalingWatcher::Listener
{
    RecordingListener (std::vector<juce::String>& calls, juce::String name)
        : log (calls)
        , id (std::move (name))
    {
    }

    void scalingChanged (juce::Component*, const float& scale) override
    {
        log.push_back (id + " " + juce::String (scale));
    }

    std::vector<juce::String>& log;
    juce::String id;
};

TEST (ScalingWatcher, CallbackThenEachListenerOnceOnAScaleChange)
{
    // Three side-by-side displays: the first two at scale 1, the third at 2.
    Layout layout{Layout::makeDisplay ({0, 0, 1000, 800}, 1.0, true), Layout::makeDisplay ({1000, 0, 1000, 800}, 1.0),
                  Layout::makeDisplay ({2000, 0, 1000, 800}, 2.0)};
    juce::Component watched;
    std::vector<juce::String> calls;
    ScalingWatcher watcher (&watched, [&] (float scale) { calls.push_back ("callback " + juce::String (scale)); });
    RecordingListener a (calls, "a"), b (calls, "b");
    watcher.addListener (&a);
    // a is added twice but is expected to be called once per change.
    watcher.addListener (&a);
    watcher.addListener (&b);

    watched.setBounds (1100, 10, 100, 100); // another display of the same scale
    EXPECT_TRUE (calls.empty());
    // Moving onto the 2.0 display gives the callback first, then a and b once each; the order
    // between a and b is not checked.
    watched.setBounds (2100, 10, 100, 100);
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0], "callback 2");
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "a 2"), 1);
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "b 2"), 1);
    // currentScale holds the scale of the display the component last moved to.
    EXPECT_FLOAT_EQ (watcher.currentScale, 2.0f);

    // A watcher without a component never calls back.
    bool called = false;
    // Built with a null component, this watcher never calls back, even though another component
    // moves back to a scale-1 display.
    ScalingWatcher idle (nullptr, [&] (float) { called = true; });
    watched.setBounds (10, 10, 100, 100);
    EXPECT_FALSE (called);
}
} // namespace
