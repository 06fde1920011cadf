/*
 * Draws the service's widgets and picks their fonts on top of JUCE's LookAndFeel_V4. Many methods
 * switch on an integer "style" property stored on the component, read through styleOf with a
 * per-method default. All text fonts go through getFont, so the style-name mapping is applied in
 * one place. Alert boxes draw a VexaAlertWindow's own text layout. Text editors get a flat look
 * only when their direct parent is an AlertWindow. The themes derive from this class and only
 * replace colours.
 */
#include "UI/VexLookAndFeel.h"

#include "UI/VexColours.h"
#include "UI/VexaAlertWindow.h"

namespace
{
/** Text below the alert's buttons: one button height and its gap. */
constexpr int alertButtonSpace = 40 + 20;

/** The installed faces' names for the service's style names. */
juce::String installedStyleName (const juce::String& style)
{
    // Only this one name differs; "Regular", "Bold" and "Light" pass through unchanged.
    if (style == "SemiBold")
        return "Semibold";

    return style;
}

/** The colour of popup menu borders. */
constexpr int popupMenuBorderColourId = 0x200000a;

int styleOf (const juce::Component& component, int defaultStyle)
{
    // An unset property yields `defaultStyle`, and callers pick different defaults: an unstyled
    // button gets the pill background (1) but the style-0 text font.
    return component.getProperties().getWithDefault ("style", defaultStyle);
}
} // namespace

VexLookAndFeel::VexLookAndFeel()
{
    // getFont names the placeholder default sans-serif family, which JUCE resolves to the typeface
    // name set here.
    setDefaultSansSerifTypefaceName ("Open Sans");

    // Neither theme sets 0x2000001 to 0x2000003 or 0x2000008, so these values hold in both themes.
    setColour (0x2000001, juce::Colour (0xff141414));
    setColour (0x2000002, VEX::white);
    setColour (0x2000003, juce::Colour (0xffc20000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (0x2000008, VEX::azure);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1c1c1c));
    setColour (juce::ListBox::textColourId, VEX::white);
    setColour (juce::AlertWindow::outlineColourId, juce::Colours::transparentBlack);
}

VexLookAndFeel::~VexLookAndFeel() = default;

void VexLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                    bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                                    bool isMouseDown)
{
    g.setColour (scrollbar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillRoundedRectangle (scrollbar.getLocalBounds().toFloat(), 4.0f);

    // The thumb spans the track's full cross-width and is then inset by 1 px on every side. E.g.
    // vertical with x 0, width 10, start 30 and size 40 gives (1, 31, 8, 38).
    auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                     : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    thumb = thumb.reduced (1);

    auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);

    if (isMouseOver || isMouseDown)
        colour = colour.brighter (0.25f);

    g.setColour (colour);
    g.fillRoundedRectangle (thumb.toFloat(), 4.0f);
}

int VexLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar&)
{
    // Lets the thumb shrink to 1 px for very long content instead of keeping a larger minimum.
    return 1;
}

juce::Font VexLookAndFeel::getFont (float height, const juce::String& style)
{
    // E.g. getFont (16, "SemiBold") asks for style "Semibold" at height 16.
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), installedStyleName (style), height);
}

void VexLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& backgroundColour, bool isMouseOverButton,
                                           bool isButtonDown)
{
    // The 2 px taken off leaves a 1 px inset on each side for the outline. A button 2 px or
    // smaller in either dimension draws nothing.
    const auto width = (float) button.getWidth() - 2.0f;
    const auto height = (float) button.getHeight() - 2.0f;

    if (width <= 0.0f || height <= 0.0f)
        return;

    // Pressed wins over hover, moving the colour 0.2 or 0.1 toward its contrast.
    const auto fill = isButtonDown        ? backgroundColour.contrasting (0.2f)
                      : isMouseOverButton ? backgroundColour.contrasting (0.1f)
                                          : backgroundColour;

    switch (styleOf (button, 1))
    {
        // Style 0 fills the whole bounds and draws only a vertical line along the left edge.
        case 0:
            g.setColour (fill);
            g.fillRect (button.getLocalBounds());
            g.setColour (button.findColour (buttonOutlineColourId));
            g.drawLine (0.0f, 0.0f, 0.0f, (float) button.getHeight());
            break;

        case 1:
            g.setColour (fill);
            // A radius of half the height makes the ends semicircles. E.g. 100x30 gives a 98x28
            // shape at (1,1) with radius 14.
            g.fillRoundedRectangle (1.0f, 1.0f, width, height, height / 2.0f);
            g.setColour (button.findColour (buttonOutlineColourId));
            g.drawRoundedRectangle (1.0f, 1.0f, width, height, height / 2.0f, 1.0f);
            break;

        case 2:
        case 3:
        {
            // Largest circle centred in the inset area. E.g. 40x30 gives diameter 28 centred at
            // (20, 15).
            const auto diameter = juce::jmin (width, height);
            g.setColour (fill);
            g.fillEllipse (
                juce::Rectangle<float> (1.0f, 1.0f, width, height).withSizeKeepingCentre (diameter, diameter));
            break;
        }

        case 5:
        {
            // Style 5 ignores the passed colour and uses the look-and-feel's slider background.
            // Toggling on flips it fully to its contrast, matching the text flip in
            // drawButtonText.
            auto colour = findColour (juce::Slider::backgroundColourId);

            if (button.getToggleState())
                colour = colour.contrasting (1.0f);

            colour = isButtonDown ? colour.contrasting (0.2f) : isMouseOverButton ? colour.contrasting (0.1f) : colour;
            const auto diameter = juce::jmin (width, height);
            g.setColour (colour);
            g.fillEllipse (
                juce::Rectangle<float> (1.0f, 1.0f, width, height).withSizeKeepingCentre (diameter, diameter));
            break;
        }

        // Style 4 and unknown styles draw no background.
        default:
            break;
    }
}

juce::Font VexLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto h = (float) buttonHeight;
    juce::Font font;
    float kerning = 0.2f;

    switch (styleOf (button, 0))
    {
        case 0:
            // Height scales with the button, capped at 16; e.g. a 30 px button gets 13.2. The
            // weight goes Bold while toggled.
            font = getFont (juce::jmin (0.44f * h, 16.0f), button.getToggleState() ? "Bold" : "SemiBold");
            break;
        case 1:
            font = getFont (juce::jmin (0.53f * h, 18.0f), "Regular");
            kerning = 0.13f;
            break;
        case 2:
            font = getFont (juce::jmin (0.42f * h, 10.0f), "Regular");
            break;
        case 3:
        case 5:
        {
            // Truncated, capped at 15, then bumped to even. E.g. h 30 gives 12.6, then 12, staying
            // 12. h 32 gives 13.44, then 13, then 14. h 40 hits the cap of 15, which becomes 16.
            auto height = juce::jmin ((float) (int) (0.42f * h), 15.0f);

            if (((int) height) % 2 != 0)
                height += 1.0f;

            font = getFont (height, "Regular");
            break;
        }
        default:
            font = getFont (juce::jmin (0.44f * h, 14.0f), "SemiBold");
            break;
    }

    // Single-character captions skip the extra spacing.
    return button.getButtonText().length() >= 2 ? font.withExtraKerningFactor (kerning) : font;
}

void VexLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto style = styleOf (button, 0);
    const auto on = button.getToggleState();

    // Style 5 takes its text colour from the look-and-feel, not the button, and inverts it when
    // on, like its background.
    auto colour = style == 5
                      ? findColour (juce::Slider::textBoxTextColourId)
                      : button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);

    if (style == 5 && on)
        colour = colour.contrasting (1.0f);

    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    const auto text = button.getButtonText();
    const auto bounds = button.getLocalBounds();
    // `| 1` forces odd values (40 becomes 41, 41 stays), and the integer halving centres the box
    // within a pixel.
    const auto textWidth = font.getStringWidth (text) | 1;
    const auto fontHeight = ((int) font.getHeight()) | 1;
    auto left = (float) (bounds.getX() + bounds.getWidth() / 2 - textWidth / 2);
    const auto top = bounds.getY() + bounds.getHeight() / 2 - fontHeight / 2;
    // Shifts the text right by half of one character's extra spacing. E.g. kerning 0.2 at height
    // 13.2 and scale 1 moves it by 1.32 px.
    left += font.getExtraKerningFactor() * font.getHeight() * font.getHorizontalScale() * 0.5f;

    g.setColour (colour);
    // The arrangement is a member reused by every call, so it must be cleared or the previous
    // button's glyphs would be drawn again.
    buttonGlyphs.clear();
    // The box is as wide as the measured string (plus at most 1), so the single allowed line
    // normally fits without squeezing.
    buttonGlyphs.addFittedText (font, text, left, (float) top, (float) textWidth, (float) fontHeight,
                                juce::Justification::centred, 1, 0.0f);
    buttonGlyphs.draw (g);
}

void VexLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                   juce::TextLayout& textLayout)
{
    // Ignores the passed text area. Layout starts 20 px down, or 70 px for a VexaAlertWindow, and
    // stops alertButtonSpace above the bottom.
    g.fillAll (findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));

    auto top = 20;
    auto* layout = &textLayout;
    // Holds the alert's own layout so `layout` can point at it for the draw below.
    juce::TextLayout ownLayout;

    if (auto* vexaAlert = dynamic_cast<VexaAlertWindow*> (&alert))
    {
        ownLayout = vexaAlert->updateAndGetTextLayout();
        layout = &ownLayout;
        top = 70;
    }

    const auto width = juce::jmax (0, alert.getWidth() - 2);
    // E.g. a 400 px alert gives 398 − 60 = 338 px of text height.
    const auto height = juce::jmax (0, alert.getHeight() - 2) - alertButtonSpace;
    layout->draw (g, juce::Rectangle<int> (1, top, width, height).toFloat());
}

int VexLookAndFeel::getAlertBoxWindowFlags()
{
    // Alerts get their own taskbar entry, title bar, minimise and close buttons, and a drop
    // shadow.
    return juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar |
           juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasCloseButton |
           juce::ComponentPeer::windowHasDropShadow;
}

juce::Array<int> VexLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&,
                                                          const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;

    // Every button is 300 px wide whatever its caption; no buttons give an empty array.
    for (int i = 0; i < buttons.size(); ++i)
        widths.add (300);

    return widths;
}

juce::Font VexLookAndFeel::getAlertWindowTitleFont()
{
    return getFont (38.0f, "SemiBold").withExtraKerningFactor (0.1f);
}

juce::Font VexLookAndFeel::getAlertWindowMessageFont()
{
    return getFont (16.0f, "Regular");
}

juce::Font VexLookAndFeel::getAlertWindowFont()
{
    return getFont (16.0f, "Regular");
}

void VexLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only an editor whose direct parent is an AlertWindow gets the flat fill; any other editor
    // keeps the V4 look.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void VexLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    // Disabled editors inside alerts get no outline at all.
    if (!editor.isEnabled())
        return;

    // A read-only editor never counts as focused. The corner radius is a third of the height: a 30
    // px editor gets 9.9.
    const auto focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    g.setColour (
        editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.33f * (float) height, 2.0f);
}

void VexLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    // The border colour is read from the look-and-feel, which both themes set, not from the menu.
    g.setColour (findColour (popupMenuBorderColourId));
    g.drawRect (0, 0, width, height, 1);
}

void VexLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void VexLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                   int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // Only style 1 paints a background and outline; other styles leave the box unpainted apart
    // from the arrow.
    if (styleOf (box, 0) == 1)
    {
        g.fillAll (findColour (juce::ComboBox::backgroundColourId));
        g.setColour (findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    // Disabled boxes show no arrow.
    if (!box.isEnabled())
        return;

    juce::Path arrow;
    // Triangle from the arrow area's proportions. E.g. x 100, y 0, 20x20 gives points (106, 11),
    // (114, 8) and (100, 8).
    arrow.addTriangle ((float) buttonX + 0.3f * (float) buttonW, (float) buttonY + 0.55f * (float) buttonH,
                       (float) buttonX + 0.7f * (float) buttonW, (float) buttonY + 0.4f * (float) buttonH,
                       (float) buttonX, (float) buttonY + 0.4f * (float) buttonH);
    g.setColour (box.findColour (isButtonDown ? juce::ComboBox::backgroundColourId : juce::ComboBox::buttonColourId));
    g.fillPath (arrow);
}

juce::Font VexLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Built from the plain Font constructor, not getFont. E.g. a 24 px box gives 20.4, capped to
    // 16; a 16 px box gives 13.6.
    return juce::Font (juce::jmin (0.85f * (float) box.getHeight(), 16.0f)).withExtraKerningFactor (0.08f);
}

void VexLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Inset 5 px on the left and 1 px top and bottom, leaving 17 px free on the right. E.g. a 200
    // px box gets a 178 px label.
    label.setBounds (5, 1, box.getWidth() - 22, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (styleOf (box, 0) == 0 ? juce::Justification::centredRight
                                                      : juce::Justification::centredLeft);
}

void VexLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (1.0f));

    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto area = label.getBorderSize().subtractedFrom (label.getBounds());

    g.setFont (font);
    // Allows as many lines as whole font heights fit in the area, never fewer than one. E.g. a 20
    // px area with a 16 px font gives 1.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::Font VexLookAndFeel::getLabelFont (juce::Label& label)
{
    // Styles 3 to 5 scale with the parent's height; a label without a parent uses its own, so it
    // never gets a font of height 0.
    const auto* parent = label.getParentComponent();
    const auto scaleHeight = (float) (parent != nullptr ? parent->getHeight() : label.getHeight());

    // Fixed sizes for styles 1, 2, 6 and 7. E.g. a 78 px parent gives style 3 a height of 20,
    // style 4 about 18.1, and style 5 about 21.8.
    switch (styleOf (label, 0))
    {
        case 1:
            // Style 1 uses the plain Font constructor, so it does not pass through getFont's style
            // mapping.
            return juce::Font (36.0f, juce::Font::bold).withExtraKerningFactor (0.25f);
        case 2:
            return getFont (13.5f, "SemiBold").withExtraKerningFactor (0.2f);
        case 3:
            return getFont (scaleHeight / 3.9f, "SemiBold");
        case 4:
            return getFont (scaleHeight / 4.3f, "SemiBold");
        case 5:
            return getFont (scaleHeight * 0.28f, "Light");
        case 6:
            return getFont (18.0f, "SemiBold").withExtraKerningFactor (0.19f);
        case 7:
            return getFont (26.0f, "Bold").withExtraKerningFactor (0.18f);
        default:
            // Style 0 and unknown styles keep whatever font the label already has.
            return label.getFont();
    }
}

void VexLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                const juce::Justification&, juce::GroupComponent& group)
{
    if (width > 0 && height > 0)
    {
        g.setColour (group.findColour (buttonOutlineColourId));
        g.drawRect (0, 0, width + 1, height + 1, 1);
        g.setColour (group.findColour (juce::GroupComponent::textColourId));
    }

    // The caption sits at (27, 27) in a 22 px row, clipped with an ellipsis to the width left
    // after the 27 px inset. It is only drawn when that leaves at least 1 px.
    if (width >= 28)
    {
        g.setFont (juce::Font (22.0f, juce::Font::bold).withExtraKerningFactor (0.11f));
        g.drawText (text, 27, 27, width - 27, 22, juce::Justification::centredLeft, true);
    }
}

int VexLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    // Every tab gets the same width whatever its caption or depth.
    return 139;
}

void VexLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto activeArea = button.getActiveArea();
    const auto on = button.getToggleState();
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);

    // The selected tab fills with the full contrast of the window background.
    g.setColour (on ? background.contrasting (1.0f) : background);
    g.fillRect (activeArea);

    const auto orientation = button.getTabbedButtonBar().getOrientation();
    g.setColour (button.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    auto strips = activeArea;

    // Outlines every side except the one named by the orientation. E.g. tabs at top get top, left
    // and right strips but no bottom.
    if (orientation != juce::TabbedButtonBar::TabsAtBottom)
        g.fillRect (strips.removeFromTop (1));
    if (orientation != juce::TabbedButtonBar::TabsAtTop)
        g.fillRect (strips.removeFromBottom (1));
    if (orientation != juce::TabbedButtonBar::TabsAtRight)
        g.fillRect (strips.removeFromLeft (1));
    if (orientation != juce::TabbedButtonBar::TabsAtLeft)
        g.fillRect (strips.removeFromRight (1));

    // Selected text uses the plain background so it stands out on the contrasting fill. Otherwise
    // the text alpha is 0.05 when disabled, 1.0 on hover or press, and 0.8 at rest.
    auto colour = on ? background
                     : background.contrasting().withMultipliedAlpha (!button.isEnabled()            ? 0.05f
                                                                     : (isMouseOver || isMouseDown) ? 1.0f
                                                                                                    : 0.8f);

    const auto& bar = button.getTabbedButtonBar();
    const auto colourId =
        button.isFrontTab() ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;

    // An explicit colour on the bar wins, then one on the look-and-feel, over the computed colour.
    if (bar.isColourSpecified (colourId))
        colour = bar.findColour (colourId);
    else if (isColourSpecified (colourId))
        colour = findColour (colourId);

    const auto textArea = button.getTextArea();
    juce::TextLayout layout;
    vexCreateTabTextLayout (button, (float) textArea.getWidth(), (float) textArea.getHeight(), colour, layout);

    // Restores the origin after the layout is drawn, so later painting is unaffected.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (textArea.getPosition());
    layout.draw (g, juce::Rectangle<int> (0, 0, textArea.getWidth(), textArea.getHeight()).toFloat());
}

void VexLookAndFeel::vexCreateTabTextLayout (const juce::TabBarButton& button, float length, float depth,
                                             juce::Colour colour, juce::TextLayout& layout)
{
    // Half the tab depth, capped at 30: a 40 px deep tab gets 20.
    auto font = getFont (juce::jmin (0.5f * depth, 30.0f), "Bold").withExtraKerningFactor (0.12f);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString caption;
    caption.setJustification (juce::Justification::centred);
    caption.append (button.getButtonText().trim(), font, colour);
    layout.createLayout (caption, length);
}
