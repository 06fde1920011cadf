// Menus, the menu bar, combo boxes, alert boxes, text editors, scroll bars and tabs of the
// client's look-and-feel.

#include "BinaryData.h"
#include "ColourContrast.h"
#include "ComponentProperties.h"
#include "VexLookAndFeel.h"
#include "windows/VexaAlertWindow.h"

using ComponentProperties::readInt;

namespace
{
// Checks only the editor's direct parent, so an editor nested deeper inside an alert counts as
// outside it. The dynamic_cast also matches AlertWindow subclasses. An editor with no parent gives
// false.
bool isInsideAlertWindow (const juce::TextEditor& editor)
{
    return dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr;
}
} // namespace

void VexLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                    bool isVertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // The background fills the bar's whole local bounds with 4-pixel corners. The x, y, width and
    // height passed in only place the thumb.
    g.setColour (bar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillRoundedRectangle (bar.getLocalBounds().toFloat(), 4.0f);

    auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);

    if (isMouseOver || isMouseDown)
        thumbColour = thumbColour.brighter (0.25f);

    // The thumb is inset by 1 pixel on every side, and jmax keeps each size at zero or above.
    // Example: a vertical bar with x=0, width=10, thumbStart=40 and thumbSize=30 gives the thumb
    // (1, 41, 8, 28).
    const auto thumb =
        isVertical
            ? juce::Rectangle<int> (x + 1, thumbStart + 1, juce::jmax (width - 2, 0), juce::jmax (thumbSize - 2, 0))
            : juce::Rectangle<int> (thumbStart + 1, y + 1, juce::jmax (thumbSize - 2, 0), juce::jmax (height - 2, 0));
    g.setColour (thumbColour);
    g.fillRoundedRectangle (thumb.toFloat(), 4.0f);
}

// A thumb may shrink to 1 pixel. After the 2-pixel inset in drawScrollbar, a 1- or 2-pixel thumb
// fills an empty rectangle.
int VexLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar&)
{
    return 1;
}

// The tick is parsed from the embedded SVG on every call, and the V4 tick is used if parsing
// yields nothing. The path is scaled, keeping its proportions, into a box 2*height wide and height
// tall at the origin. An empty path or a height of zero or less is returned unscaled.
// drawPopupMenuItem asks for height 1 and rescales the path itself.
juce::Path VexLookAndFeel::getTickShape (float height)
{
    auto tick = juce::Drawable::createFromImageData (BinaryData::TickIcon_svg, (size_t) BinaryData::TickIcon_svgSize);

    if (tick == nullptr)
        return LookAndFeel_V4::getTickShape (height);

    auto path = tick->getOutlineAsPath();

    if (!path.isEmpty() && height > 0.0f)
        path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, 2.0f * height, height, true));

    return path;
}

void VexLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                   juce::TextLayout& textLayout)
{
    g.fillAll (findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));

    // A VexaAlertWindow supplies its own freshly built layout, and its text starts at y=70 instead
    // of 20. ownLayout lives in the function's scope, so the pointer stays valid until the draw
    // below.
    auto* layout = &textLayout;
    juce::TextLayout ownLayout;
    auto top = 20;

    if (auto* vexaAlert = dynamic_cast<VexaAlertWindow*> (&alert))
    {
        ownLayout = vexaAlert->updateAndGetTextLayout();
        layout = &ownLayout;
        top = 70;
    }

    const auto bounds = alert.getLocalBounds();
    // The text area is inset by 1 pixel at the sides, and its height excludes the buttons and a
    // 20-pixel margin. Example: a 400-pixel window with 28-pixel buttons gives 398 - 28 - 20 =
    // 350.
    layout->draw (g, juce::Rectangle<int> (bounds.getX() + 1, top, juce::jmax (bounds.getWidth() - 2, 0),
                                           juce::jmax (bounds.getHeight() - 2, 0) - getAlertWindowButtonHeight() - 20)
                         .toFloat());
}

int VexLookAndFeel::getAlertBoxWindowFlags()
{
    // Alert windows get a taskbar entry, a title bar, minimise and close buttons and a drop
    // shadow, but no maximise button.
    return juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar |
           juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasCloseButton |
           juce::ComponentPeer::windowHasDropShadow;
}

juce::Array<int> VexLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&,
                                                          const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;
    // Every button gets a width of 300 whatever its text. Inserting at index 0 of the empty array
    // yields one entry per button, and none for zero buttons.
    widths.insertMultiple (0, 300, buttons.size());
    return widths;
}

juce::Font VexLookAndFeel::getAlertWindowTitleFont()
{
    // The title is 38-point semibold with extra kerning. The message font and the general alert
    // font below are the same 16-point regular.
    return juce::Font (38.0f).withTypefaceStyle ("SemiBold").withExtraKerningFactor (0.1f);
}

juce::Font VexLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font (16.0f).withTypefaceStyle ("Regular");
}

juce::Font VexLookAndFeel::getAlertWindowFont()
{
    return juce::Font (16.0f).withTypefaceStyle ("Regular");
}

void VexLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only editors sitting directly in an alert get the flat fill here. Every other editor keeps
    // the V4 look.
    if (!isInsideAlertWindow (editor))
    {
        LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void VexLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!isInsideAlertWindow (editor))
    {
        LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    // A disabled editor in an alert draws no outline at all.
    if (!editor.isEnabled())
        return;

    // The focused colour needs focus on the editor or one of its children (the true argument) and
    // an editable editor. A focused read-only editor keeps the plain outline.
    const bool focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    g.setColour (
        editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // The corner radius is a third of the height, e.g. 9.9 for a 30-pixel editor, and the line is
    // 2 pixels wide.
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.33f * (float) height, 2.0f);
}

void VexLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The menu is filled, then framed by a 1-pixel border in the client's own popup outline
    // colour.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (findColour (VEX::popupMenuOutlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void VexLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // A separator is a 1-pixel line near the vertical middle of the area, inset 5 pixels at
        // each side. Example: a 9-pixel area drops roundToInt(4.0) = 4 rows, so the line sits on
        // row 4.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() / 2.0f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour passed by the caller overrides the theme's text colour. A highlighted active item
    // still uses the highlighted text colour.
    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    // Only an item that is both active and highlighted gets the highlight fill. A highlighted
    // inactive item is drawn like any other inactive one.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else if (isActive)
    {
        g.setColour (textColour);
    }
    else
    {
        // An inactive item is dimmer than the others, yet still made out on the menu's fill; the
        // margin above the rule covers the rounding of the 8-bit blend when it is drawn.
        g.setColour (ColourContrast::withReadableAlpha (textColour, findColour (juce::PopupMenu::backgroundColourId),
                                                        0.5f, ColourContrast::visible + 0.1));
    }

    // The side padding is 9 pixels or a twentieth of the item's width, whichever is less. Example:
    // a 120-pixel item gets 6.
    r.reduce (juce::jmin (9, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont().withTypefaceStyle ("SemiBold");
    // The font is capped so its height plus 30% fits the row. Example: a 22-pixel row allows about
    // 16.9.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);
    // The icon column is taken from the left on every item, so labels line up whether or not an
    // item has an icon or tick.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
        // Only an icon gets this extra gap of half the font height after it; a tick does not.
        r.removeFromLeft (juce::roundToInt (maxFontHeight / 2.0f));
    }
    else if (isTicked)
    {
        // The tick is built at unit height and then scaled into the icon column, with a fifth of
        // the column's width trimmed from each side. An item with an icon shows no tick.
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        // The arrow's size comes from the unshrunk popup font's ascent. Its slot is cut from the
        // right edge so the label cannot run under it. The arrow is a chevron 0.6 of its height
        // wide, stroked 2 pixels thick.
        const auto arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowHeight).getX();
        const auto centreY = (float) r.getCentreY();
        juce::Path arrow;
        arrow.startNewSubPath (x, centreY - arrowHeight / 2.0f);
        arrow.lineTo (x + 0.6f * arrowHeight, centreY);
        arrow.lineTo (x, centreY + arrowHeight / 2.0f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    // The label and the shortcut share this one rectangle: the label is drawn left-justified and
    // the shortcut right-justified.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        // The shortcut uses the item's font at 75% height, squeezed horizontally to 95%.
        shortcutFont.setHeight (0.75f * font.getHeight());
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void VexLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::String& sectionName)
{
    // The header is 12-point bold, inset 10 pixels on the left and 6 on the right, and fitted into
    // the top 80% of its area.
    g.setFont (getPopupMenuFont().withHeight (12.0f).boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 10, area.getY(), area.getWidth() - 16,
                      (int) (0.8f * (float) area.getHeight()), juce::Justification::centredLeft, 1);
}

void VexLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    // The whole bar takes the window background colour, whatever its size or mouse state.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void VexLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                      const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                      juce::MenuBarComponent& menuBar)
{
    // A disabled bar draws its items in the off-text colour at half alpha with no fill. The menu
    // bar reuses TextButton colour ids for every state.
    if (!menuBar.isEnabled())
    {
        g.setColour (menuBar.findColour (juce::TextButton::textColourOffId).withAlpha (0.5f));
    }
    else if (isMouseOverItem || isMenuOpen)
    {
        // An open menu's title shows like a button that is on.
        g.fillAll (menuBar.findColour (juce::TextButton::buttonOnColourId));
        g.setColour (menuBar.findColour (juce::TextButton::textColourOnId));
    }
    else
    {
        g.setColour (menuBar.findColour (juce::TextButton::textColourOffId));
    }

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

void VexLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                   int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The component property "style" set to 1 gives a filled box with a 1-pixel outline. Other
    // styles leave the background to the parent.
    if (readInt (box, "style", 0) == 1)
    {
        g.fillAll (findColour (juce::ComboBox::backgroundColourId));
        g.setColour (findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    // A disabled box draws no arrow.
    if (!box.isEnabled())
        return;

    // The downward triangle scales with the button. Example: buttonH=30 gives k=21, width 8.4 and
    // height 4.2, centred 8.4 pixels in from the button's right edge.
    const auto k = 0.7f * (float) buttonH;
    const auto arrowWidth = 0.4f * k, arrowHeight = 0.2f * k;
    const auto centreX = (float) (buttonX + buttonW) - arrowWidth / 2.0f - arrowHeight;
    const auto centreY = (float) buttonY + (float) buttonH / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (centreX - arrowWidth / 2.0f, centreY - arrowHeight / 2.0f, centreX + arrowWidth / 2.0f,
                       centreY - arrowHeight / 2.0f, centreX, centreY + arrowHeight / 2.0f);
    // The arrow is the only sign that the box opens a list, so it takes the box's text colour,
    // which reads on whatever the box stands on (JUCE's button colour did not), or the arrow
    // colour the box was given.
    const auto arrowColour = box.isColourSpecified (juce::ComboBox::arrowColourId)
                                 ? box.findColour (juce::ComboBox::arrowColourId)
                                 : box.findColour (juce::ComboBox::textColourId);
    // While the button is pressed, the arrow takes the box's background colour.
    g.setColour (isButtonDown ? box.findColour (juce::ComboBox::backgroundColourId) : arrowColour);
    g.fillPath (arrow);
}

juce::Font VexLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Style 2 uses a fixed 22-point bold font.
    if (readInt (box, "style", 0) == 2)
        return juce::Font (22.0f, juce::Font::bold).withExtraKerningFactor (0.11f);

    // Small texts in the semibold weight, whose strokes show their colour.
    const auto height = juce::jmin (0.45f * (float) box.getHeight(), 18.0f);
    // Other styles use 45% of the box height, capped at 18. Example: a 30-pixel box gives 13.5 in
    // SemiBold, and a 40-pixel box gives 18 in Regular.
    return juce::Font (height)
        .withTypefaceStyle (height < 16.0f ? "SemiBold" : "Regular")
        .withExtraKerningFactor (0.08f);
}

void VexLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label is inset 5 pixels on the left and 1 pixel at the top and bottom, and leaves 17
    // pixels on the right for the arrow. Style 0 right-justifies the text; every other style
    // left-justifies it.
    label.setBounds (5, 1, box.getWidth() - 22, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (readInt (box, "style", 0) == 0 ? juce::Justification::centredRight
                                                               : juce::Justification::centredLeft);
}

void VexLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (findColour (juce::ComboBox::textColourId));
    // The placeholder uses the label's own font, border and justification, so it lines up with a
    // selected item's text.
    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);
    const auto area = label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The line count is how many font heights fit, at least 1. Example: a 24-pixel area with a
    // 13.5-pixel font allows 1 line.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

int VexLookAndFeel::getTabButtonOverlap (int)
{
    return 0;
}

int VexLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    // Every tab is 139 pixels wide whatever its caption. vexCreateTabTextLayout shrinks the font
    // to make long words fit.
    return 139;
}

void VexLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getActiveArea();
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    const bool front = button.getToggleState();

    // The front tab is filled with the full contrast of the window background, and its caption
    // below takes the background colour, so the front tab reads inverted.
    g.setColour (front ? background.contrasting (1.0f) : background);
    g.fillRect (area);

    const auto orientation = button.getTabbedButtonBar().getOrientation();
    g.setColour (button.findColour (juce::TabbedButtonBar::tabOutlineColourId));

    // The outline is drawn on every edge except the one facing the bar's position. Example:
    // TabsAtTop draws the top, left and right edges but no bottom edge.
    if (orientation != juce::TabbedButtonBar::TabsAtBottom)
        g.fillRect (area.withHeight (1));
    if (orientation != juce::TabbedButtonBar::TabsAtTop)
        g.fillRect (area.withTrimmedTop (area.getHeight() - 1));
    if (orientation != juce::TabbedButtonBar::TabsAtRight)
        g.fillRect (area.withWidth (1));
    if (orientation != juce::TabbedButtonBar::TabsAtLeft)
        g.fillRect (area.withTrimmedLeft (area.getWidth() - 1));

    // This alpha applies only to back-tab captions: 1 when hovered or pressed, 0.8 otherwise, and
    // 0.5 when disabled, which overrides hover.
    auto alpha = isMouseOver || isMouseDown ? 1.0f : 0.8f;

    if (!button.isEnabled())
        alpha = 0.5f;

    // A disabled caption is dimmer than the others, yet stays legible on the tab's fill; the
    // margin above the rule covers the rounding of the 8-bit blend when it is drawn.
    auto textColour = front ? background
                            : ColourContrast::withReadableAlpha (background.contrasting (1.0f), background, alpha,
                                                                 ColourContrast::legible + 0.25);
    const auto& bar = button.getTabbedButtonBar();
    const auto explicitId = front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;

    // A colour set on the bar wins, then one set on this look-and-feel. Only when neither is set
    // is the computed colour used.
    if (bar.isColourSpecified (explicitId))
        textColour = bar.findColour (explicitId);
    else if (isColourSpecified (explicitId))
        textColour = findColour (explicitId);

    const auto textArea = button.getTextArea();
    juce::TextLayout layout;
    vexCreateTabTextLayout (button, (float) textArea.getWidth(), (float) textArea.getHeight(), textColour, layout);

    // The saved state undoes the translation when it goes out of scope at the end of the method.
    // The layout is drawn at the origin of the translated space.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation ((float) textArea.getX(), (float) textArea.getY()));
    layout.draw (g, {0.0f, 0.0f, (float) textArea.getWidth(), (float) textArea.getHeight()});
}

void VexLookAndFeel::vexCreateTabTextLayout (const juce::TabBarButton& button, float length, float depth,
                                             juce::Colour colour, juce::TextLayout& layout)
{
    // The font height is half the tab's depth, capped at 30. The caption is underlined only while
    // the button itself has keyboard focus.
    auto font = juce::Font (juce::jmin (depth / 2.0f, 30.0f)).withTypefaceStyle ("Bold").withExtraKerningFactor (0.12f);
    font.setUnderline (button.hasKeyboardFocus (false));
    const auto caption = button.getButtonText().trim();

    // Lines break between words only, so the longest word has to fit the tab: the font shrinks
    // until it does (the kerning shrinks with it).
    // Measured in this look-and-feel's own typeface, the one the caption is drawn in.
    juce::Font measuring (getTypefaceForFont (font));
    measuring.setHeight (font.getHeight());
    measuring.setExtraKerningFactor (font.getExtraKerningFactor());
    float widest = 0.0f;

    // Words are split on spaces. An empty caption leaves widest at 0, so the font is not shrunk.
    for (const auto& word : juce::StringArray::fromTokens (caption, " ", ""))
        widest = juce::jmax (widest, measuring.getStringWidthFloat (word));

    const auto room = length - 2.0f * tabCaptionMargin;

    // The height scales by room over widest. Example: room 120 and a 150-pixel word shrink a
    // 20-point font to 16. A room of zero or less leaves the font as it is.
    if (widest > room && room > 0.0f)
        font.setHeight (font.getHeight() * room / widest);

    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (caption, font, colour);
    // The layout wraps over the full length, not over room, so the margin affects only the
    // shrinking.
    layout.createLayout (text, length);
}
