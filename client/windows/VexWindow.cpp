/*
 * Builds the client's windows. Each is a resizable window that is also a command target: it
 * forwards key presses to the command manager's key mappings and hands its display's scale to the
 * client's look-and-feel. Its content can be wrapped in a header bar. The bar paints the header
 * and body colours, centres the maker logo, shows the product logo and title only when the window
 * is wide enough, and recolours the logos to the label's text colour. Commands the window does not
 * handle go on to the running client's window manager.
 */
#include "VexWindow.h"

#include "app/VexClientApplication.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/VexLookAndFeel.h"
#include "lookandfeel/VexPalette.h"
#include "widgets/SvgDrawable.h"

namespace
{
// The header is 84 pixels tall, and the dividing line is drawn on its last row, at y 83.
constexpr int headerHeight = 84;
constexpr int headerLineY = 83;
constexpr int makerLogoWidth = 134;
constexpr int makerLogoHeight = 18;
constexpr int titleRightMargin = 39;
// Below this width only the maker logo shows; the title and the product logo are hidden.
constexpr int widthForFullHeader = 700;
constexpr int bodyMargin = 14;

/** The running client's command manager, or null while there is none. */
juce::ApplicationCommandManager* getApplicationCommands()
{
    auto* application = VexClientApplication::getInstance();
    return application != nullptr ? application->getCommandManager() : nullptr;
}

VexLookAndFeel* getClientLookAndFeel()
{
    // Null when the default look-and-feel is not the client's, and callers then leave the scale
    // alone.
    return dynamic_cast<VexLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

/** The wrapper of a window's content: a header bar with the two logos and the window's title,
    and the content below it with a margin. */
class VexWindowContent : public juce::Component
{
public:
    // Each logo is parsed from embedded SVG text and may come back null; every later use checks
    // for that.
    VexWindowContent (const juce::String& title, std::unique_ptr<juce::Component> wrapped)
        : juce::Component ("VexWindowContent")
        , headerLabel ("WindowHeaderLabel", title)
        , productLogo (
              SvgDrawable::parse (juce::String::createStringFromData (BinaryData::Vexa_svg, BinaryData::Vexa_svgSize)))
        , makerLogo (SvgDrawable::parse (
              juce::String::createStringFromData (BinaryData::CORVANE_svg, BinaryData::CORVANE_svgSize)))
        , content (std::move (wrapped))
    {
        headerLabel.setAccessible (false);
        headerLabel.setFont (
            juce::Font (19.0f, juce::Font::plain).withExtraKerningFactor (0.1f).withTypefaceStyle ("SemiBold"));
        headerLabel.setJustificationType (juce::Justification::centredRight);

        for (auto* logo : {makerLogo.get(), productLogo.get()})
            if (logo != nullptr)
                addAndMakeVisible (logo);

        addAndMakeVisible (headerLabel);

        if (content != nullptr)
            addAndMakeVisible (*content);

        // Called once here so the logos take the label's text colour from the start, replacing the
        // initial logoColour.
        colourChanged();
    }

    ~VexWindowContent() override
    {
        content.reset();
        makerLogo.reset();
        productLogo.reset();
    }

    void paint (juce::Graphics& g) override
    {
        const auto body = findColour (VEX::windowContentBackgroundColourId);
        const auto header = findColour (juce::ResizableWindow::backgroundColourId);
        g.fillAll (body);
        g.setColour (header);
        g.fillRect (headerArea);

        // In the dark theme header and body are one colour: a line parts them.
        if (body == header)
        {
            g.setColour (findColour (VEX::outlineColourId));
            g.drawHorizontalLine (headerLineY, 0.0f, (float) getWidth());
        }
    }

    void resized() override
    {
        const int width = getWidth(), height = getHeight();
        // A window shorter than the header gives the header all of its height and the content
        // none.
        const int headerBottom = juce::jmin (height, headerHeight);
        headerArea = {0, 0, width, headerBottom};

        const bool full = width >= widthForFullHeader;
        headerLabel.setVisible (full);

        // Centred: at width 800, logoX is (800 - 134) / 2 = 333 and logoY is (84 - 18) / 2 = 33.
        const int logoX = (width - makerLogoWidth) / 2;
        const int logoY = (headerBottom - makerLogoHeight) / 2;

        if (makerLogo != nullptr)
            makerLogo->setTransformToFit (
                juce::Rectangle<int> (logoX, logoY, makerLogoWidth, makerLogoHeight).toFloat(),
                juce::RectanglePlacement::centred);

        if (productLogo != nullptr)
        {
            productLogo->setVisible (full);
            // A 180 by 30 box placed 46 pixels from the left and centred vertically: (84 - 30) *
            // 0.5 = 27.
            productLogo->setTransformToFit ({46.0f, (float) (headerBottom - 30) * 0.5f, 180.0f, 30.0f},
                                            juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        }

        // The title spans from the maker logo's right edge to 39 pixels short of the window's
        // right edge; at width 800 it starts at 467 and is 294 wide, right-justified.
        headerLabel.setBounds (logoX + makerLogoWidth, 0,
                               juce::jmax (0, width - (logoX + makerLogoWidth) - titleRightMargin), headerBottom);

        // Inset by 14 on each side below the header: an 800 by 600 window gives the content (14,
        // 98, 772, 488).
        if (content != nullptr)
            content->setBounds (bodyMargin, headerBottom + bodyMargin, juce::jmax (0, width - 2 * bodyMargin),
                                juce::jmax (0, height - headerBottom - 2 * bodyMargin));
    }

    void colourChanged() override
    {
        const auto colour = findColour (juce::Label::textColourId);

        for (auto* logo : {makerLogo.get(), productLogo.get()})
            if (logo != nullptr)
                logo->replaceColour (logoColour, colour);

        // The drawables now hold this colour, so the next change must replace it; keeping the old
        // value would find nothing to replace.
        logoColour = colour;
    }

private:
    juce::Label headerLabel;
    juce::Rectangle<int> headerArea;
    juce::Colour logoColour = juce::Colours::white;
    std::unique_ptr<juce::Drawable> productLogo;
    std::unique_ptr<juce::Drawable> makerLogo;
    std::unique_ptr<juce::Component> content;
};
} // namespace

namespace UI
{
// The background colour is read from the default look-and-feel only once, at construction. The
// scaling watcher's callback hands each new scale to the client's look-and-feel and repaints the
// content.
VexWindow::VexWindow (juce::StringRef title, int minimumWidth, int minimumHeight, const juce::ValueTree& stateTree,
                      std::function<void()> onClose, juce::ApplicationCommandManager* manager)
    : ComponentCommandManager (manager)
    , ResizableWindow (
          title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
          juce::DocumentWindow::allButtons, minimumWidth, minimumHeight, stateTree, std::move (onClose))
    , scalingWatcher (this,
                      [this] (float scale)
                      {
                          if (auto* clientLookAndFeel = getClientLookAndFeel())
                          {
                              clientLookAndFeel->setScaling (scale);

                              if (auto* content = getContentComponent())
                                  content->repaint();
                          }
                      })
    , windowTitle (title)
{
    // Keys reach commands only through a listener on the window: this platform has no global menu
    // bar. A window without commands of its own still passes the client's shortcuts on.
    if (auto* commands = manager != nullptr ? manager : getApplicationCommands())
    {
        // Kept so that the destructor removes exactly the listener added here.
        keyMappings = commands->getKeyMappings();
        addKeyListener (keyMappings);
    }
}

VexWindow::~VexWindow()
{
    if (keyMappings != nullptr)
        removeKeyListener (keyMappings);
}

juce::ApplicationCommandTarget* VexWindow::getNextCommandTarget()
{
    auto* application = VexClientApplication::getInstance();
    return application != nullptr ? application->getWindowManager() : nullptr;
}

void VexWindow::setContent (std::unique_ptr<juce::Component> content, bool withHeader)
{
    if (withHeader)
        content = std::make_unique<VexWindowContent> (windowTitle, std::move (content));

    ResizableWindow::setContent (std::move (content));
}

void VexWindow::lookAndFeelChanged()
{
    // Reapplies the watcher's last scale, so a newly set look-and-feel gets the current scale too.
    if (auto* clientLookAndFeel = getClientLookAndFeel())
        clientLookAndFeel->setScaling (scalingWatcher.currentScale);
}

void VexWindow::getMenuBarItems (const juce::String&, juce::PopupMenu&) {}

void VexWindow::showMenuBar (juce::MenuBarModel* model)
{
    setMenuBar (model, menuBarHeight);
    // The allowance is recorded before the minimum is reapplied. The current bounds are then
    // re-constrained, so a window already at its minimum grows to fit the bar; a null model sets
    // the allowance back to zero.
    menuBarAllowance = model != nullptr ? menuBarHeight : 0;
    applyMinimumSize();
    setBoundsConstrained (getBounds());
}
} // namespace UI
