// The contrast of every text and indicator that the client draws besides the button captions and
// group titles (CaptionContrastTests): menu items, labels, knob and fader captions, knob arcs and
// pointers, faders' levels and thumbs, toggles on against off, radio buttons, drop-down arrows,
// meter levels and scales, the EQ curve's axis captions, the room view's speakers, the profiles
// panel, the metering window's selectors and the waiting box's spinner. Measured as the user
// sees them: in the rendered pixels, at scale 1, of the client's windows as the program composes
// them (and of a few small samples of states that no window shows), each element against what
// lies beside it, in both themes: text at 4.5:1, indicators at 3:1. Each theme's table (element,
// colours, ratio, threshold) is written to readability-<theme>.txt beside the pictures.

#include "ComposedWindows.h"
#include "GalleryPage.h"
#include "InkReading.h"
#include "dialogs/LoadingWheel.h"
#include "eqeditor/EqCurve.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/RotarySliderGeometry.h"
#include "lookandfeel/VexPalette.h"
#include "lookandfeel/VexReadableColours.h"
#include "main/ControlBar.h"
#include "main/MainComponent.h"
#include "meters/BaseMeterComponent.h"
#include "meters/ExtendedMeterComponent.h"
#include "meters/MeterBridge.h"
#include "meters/MeterComponent.h"
#include "meters/MeterGroupComponent.h"
#include "meters/MeterTimeLineComponent.h"
#include "meters/MixerWindowMeterComponent.h"
#include "mixer/MixContentComponent.h"
#include "mixer/MixHeaderComponent.h"
#include "mixer/MonitoringComponent.h"
#include "panels/SetupPanel.h"
#include "room/RoomOutputButton.h"
#include "room/RoomPanel.h"
#include "settings/RadioButton.h"
#include "settings/RendererTabComponent.h"
#include "speakerprofiles/ProfileComponent.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"
#include "speakerprofiles/ProfilesListModel.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"
#include "widgets/ParameterTextButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace corvane::gallery
{
namespace
{
constexpr double text = 4.5, indicator = 3.0;

/** Pictures are rendered at the size the user sees them: thin strokes and small glyphs never
    show their full colour there, and that is what is read. */
constexpr float scale = 1.0f;

/** The smallest height, in pixels as drawn, of a glyph run of a caption: the height of its digits
    and capitals. */
constexpr int minimumCaptionHeight = 6;

/** Two states read apart by shape when this share of their place stands out in one and not in the
    other. */
constexpr double minimumShapeDifference = 0.15;

/** One row of a theme's table. A text's ratio is its stroke's (InkReading.h); a pair of states
    reads apart by its ratio or by its shape; a line that asks for agreement (two shades of one
    meaning) passes at most at its threshold. */
struct Reading
{
    juce::String element;
    double threshold = text;
    juce::Colour foreground = {}, background = {};
    double ratio = 0.0;
    int pixels = 0;
    int glyphHeight = 0;
    double shape = -1.0;
    bool atMost = false;

    bool passes() const
    {
        if (atMost)
            return ratio <= threshold;

        if (shape >= minimumShapeDifference)
            return true;

        return ratio >= threshold && (glyphHeight == 0 || glyphHeight >= minimumCaptionHeight);
    }
};

/** Something drawn on a page and how to take it away again; `prepare`, when given, runs before
    the first picture (to take away what is drawn over the element's background). Texts are read
    by their strokes, indicators by their core. */
struct Element
{
    juce::String name;
    double threshold = text;
    juce::Component* component = nullptr;
    juce::Rectangle<int> area = {}; // in the component's coordinates
    std::function<void()> takeAway = {};
    std::function<void()> prepare = {};
    juce::Rectangle<int> ignored = {}; // drawn by something else, in the component's coordinates
};

/** Every shown component of that type below `parent`: visible and wholly within what its
    parents show of it (a strip scrolled out of a viewport, a panel parked outside its window
    draw nothing that a user sees). */
template <typename Type> std::vector<Type*> findAll (juce::Component& parent)
{
    std::vector<Type*> found;
    const std::function<void (juce::Component&, juce::Rectangle<int>)> walk =
        [&] (juce::Component& component, juce::Rectangle<int> shown)
    {
        for (auto* child : component.getChildren())
        {
            // Hidden controls draw nothing.
            if (!child->isVisible() || child->getBounds().isEmpty())
                continue;

            const auto bounds = parent.getLocalArea (child, child->getLocalBounds());

            const auto shownPart = shown.getIntersection (bounds);

            // Nine tenths shown in each direction count as shown (a curve that reaches a pixel
            // past its panel); less is cut off by a viewport or a window's edge.
            if (auto* match = dynamic_cast<Type*> (child); match != nullptr &&
                                                           shownPart.getWidth() * 10 >= bounds.getWidth() * 9 &&
                                                           shownPart.getHeight() * 10 >= bounds.getHeight() * 9)
                found.push_back (match);

            walk (*child, shown.getIntersection (bounds));
        }
    };
    walk (parent, parent.getLocalBounds());
    return found;
}

std::unique_ptr<juce::Component> createPage (const juce::String& name)
{
    for (const auto& page : getGalleryPages())
        if (page.name == name)
            return page.create();

    ADD_FAILURE() << "no gallery page " << name;
    return std::make_unique<juce::Component>();
}

/** The picture of `area` of `component` as it shows on the page, rendered on its own: much faster
    than the whole page, which matters for pages of many elements. */
juce::Image pictureOf (juce::Component& page, juce::Component& component, juce::Rectangle<int> area)
{
    return page.createComponentSnapshot (page.getLocalArea (&component, area), true, scale);
}

/** Renders each element's area, takes the element away and renders the area again: a pixel that
    changed shows the element over what lies beneath it in the second picture. A text is read by
    its strokes (InkReading.h); an indicator's edges blend into what lies
    beneath while its core carries its own colour, so it is read by its changed pixel of largest
    contrast. */
std::vector<Reading> measureByTakingAway (juce::Component& page, const std::vector<Element>& elements)
{
    std::vector<Reading> readings;

    for (const auto& element : elements)
    {
        if (element.prepare)
        {
            element.prepare();
            element.component->repaint();
        }

        const test::PixelProbe with (pictureOf (page, *element.component, element.area));
        element.takeAway();
        element.component->repaint();
        const test::PixelProbe without (pictureOf (page, *element.component, element.area));
        auto ink = inkBetween (with, without);
        const auto ignored = element.ignored - element.area.getPosition();
        ink.erase (std::remove_if (ink.begin(), ink.end(),
                                   [&ignored] (const InkPixel& pixel) { return ignored.contains (pixel.x, pixel.y); }),
                   ink.end());
        Reading reading{element.name, element.threshold};
        reading.pixels = (int) ink.size();

        if (element.threshold >= text)
        {
            const auto strokes = readStrokes (ink);
            reading.ratio = strokes.ratio;
            reading.foreground = strokes.ink;
            reading.background = strokes.beneath;
            reading.glyphHeight = strokes.glyphHeight;
        }
        else
        {
            for (const auto& pixel : ink)
            {
                if (pixel.ratio > reading.ratio)
                {
                    reading.ratio = pixel.ratio;
                    reading.foreground = pixel.ink;
                    reading.background = pixel.beneath;
                }
            }
        }

        readings.push_back (reading);
    }

    return readings;
}

/** For text drawn into a widget's own picture (a cached scale): the area's commonest colour is
    what the text stands on, and the text is read by its strokes against it. */
Reading measureAgainstCommonest (juce::Component& page, juce::Component& component, juce::Rectangle<int> area,
                                 const juce::String& name, double threshold)
{
    const test::PixelProbe picture (pictureOf (page, component, area));
    const auto width = picture.getImage().getWidth(), height = picture.getImage().getHeight();
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ++counts[picture.at (x, y).getARGB()];

    Reading reading{name, threshold};

    if (counts.empty())
        return reading;

    const auto commonest = std::max_element (counts.begin(), counts.end(),
                                             [] (const auto& a, const auto& b) { return a.second < b.second; });
    const auto ink = inkOn (picture, juce::Colour (commonest->first));
    reading.background = juce::Colour (commonest->first);
    reading.pixels = (int) ink.size();

    if (threshold >= text)
    {
        const auto strokes = readStrokes (ink);
        reading.foreground = strokes.ink;
        reading.ratio = strokes.ratio;
        reading.glyphHeight = strokes.glyphHeight;
        return reading;
    }

    for (const auto& pixel : ink)
    {
        if (pixel.ratio > reading.ratio)
        {
            reading.ratio = pixel.ratio;
            reading.foreground = pixel.ink;
        }
    }

    return reading;
}

juce::String describe (juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        return "\"" + label->getText() + "\"";

    if (component.getTitle().isNotEmpty())
        return "\"" + component.getTitle() + "\"";

    return component.getName().isNotEmpty() ? "\"" + component.getName() + "\"" : juce::String ("(unnamed)");
}

// Samples of states that no page shows ---------------------------------------------------------

/** One menu item (or section header) as a menu window paints it. */
class MenuItemSample : public juce::Component
{
public:
    enum class Kind
    {
        item,
        inactive,
        highlighted,
        header
    };

    explicit MenuItemSample (Kind kindToShow)
        : kind (kindToShow)
    {
        setSize (260, 30);
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());
        const auto area = getLocalBounds().reduced (2);

        if (kind == Kind::header)
            lf.drawPopupMenuSectionHeader (g, area, caption);
        else
            lf.drawPopupMenuItem (g, area, false, kind != Kind::inactive, kind == Kind::highlighted, false, false,
                                  caption, {}, nullptr, nullptr);
    }

    juce::String caption{"48 KHZ"};

private:
    Kind kind;
};

/** Output buttons of the fronts' group (the darkest group colour) in the room's states. */
class FrontsSample : public juce::Component
{
public:
    FrontsSample()
    {
        for (int i = 0; i < 4; ++i)
        {
            auto button = std::make_unique<RoomOutputButton> (nullptr, shared::OutputIds::FRONTS, i + 1, "L");
            RoomPanel::setUpButtonStyle (*button, VEX::ButtonStyle::roomOutput, VEX::getSpeakerGroupColour (2));
            button->updateMutedState (i == 1);
            button->updateSoloState (i == 2);
            button->mutedBySolo = i == 3;
            button->setBounds (i * 70, 0, 60, 72);
            addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
        }

        setSize (280, 72);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (VEX::panelBackgroundColourId)); }

    std::vector<std::unique_ptr<RoomOutputButton>> buttons;
};

/** Meter groups of both styles with the fronts' output selected, every meter at -5 dB. */
class SelectedOutputSample : public juce::Component
{
public:
    SelectedOutputSample()
    {
        const shared::MeterGroupDescription description (
            "Post PPM", 3,
            {shared::MeterDescription ("L"), shared::MeterDescription ("R"), shared::MeterDescription ("C")}, 0);

        for (const auto style : {MeterGroupComponent::MAIN_WINDOW, MeterGroupComponent::METERING_WINDOW})
        {
            auto group = std::make_unique<MeterGroupComponent> (description, 1, 0, style);
            group->setBounds ((int) groups.size() * 320, 0, 300, 300);
            group->setSelectedOutput (0, VEX::getSpeakerGroupColour (2));
            addAndMakeVisible (*group);

            for (int i = 0; i < group->getNumMeters(); ++i)
            {
                group->getMeter (i)->setTargetLevel (-5.0);
                group->getMeter (i)->timerCallback();
            }

            groups.push_back (std::move (group));
        }

        setSize (640, 300);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (VEX::meterPanelBackgroundColourId)); }

    std::vector<std::unique_ptr<MeterGroupComponent>> groups;
};

/** The waiting box's content on the box's background. */
class WaitingBoxSample : public juce::Component
{
public:
    WaitingBoxSample()
    {
        wheel.setBounds (0, 0, 300, 120);
        addAndMakeVisible (wheel);
        setSize (300, 120);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::AlertWindow::backgroundColourId)); }

    LoadingWheel wheel{"connecting, please wait..."};
};

// The table's rows -------------------------------------------------------------------------------

void takeAwayColour (juce::Component& component, int colourId)
{
    component.setColour (colourId, juce::Colours::transparentBlack);
}

/** Every label with a text, taken away by making its text transparent. */
std::vector<Element> labelsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* label : findAll<juce::Label> (page))
        if (label->getText().isNotEmpty() && !label->findColour (juce::Label::textColourId).isTransparent())
            elements.push_back ({pageName + ": label " + describe (*label), text, label, label->getLocalBounds(),
                                 [label] { takeAwayColour (*label, juce::Label::textColourId); }});

    return elements;
}

/** The white-on-dark knob is made for its owner's dark fill (the master section's, which that
    page measures); the sliders page shows it bare on the page's background. */
bool isBareWhiteOnDarkKnob (juce::Slider& slider, const juce::String& pageName)
{
    return pageName == "rotary-sliders" && (int) slider.getProperties().getWithDefault ("style", 0) == 1;
}

/** The range and unit captions under knobs, taken away with their properties. */
std::vector<Element> knobCaptionsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* slider : findAll<juce::Slider> (page))
    {
        if (isBareWhiteOnDarkKnob (*slider, pageName))
            continue;

        auto& properties = slider->getProperties();

        if (properties["minLabel"].toString().isEmpty() && properties["maxLabel"].toString().isEmpty() &&
            properties["unitsLabel"].toString().isEmpty())
            continue;

        elements.push_back ({pageName + ": captions of knob " + describe (*slider), text, slider,
                             slider->getLocalBounds(),
                             [slider]
                             {
                                 for (const auto* name : {"minLabel", "maxLabel", "unitsLabel"})
                                     slider->getProperties().remove (name);
                             }});
    }

    return elements;
}

/** The value arc and pointer of every enabled knob (the gradient knob's arc is a gradient of
    its own colours and left out), each taken away by making its colour transparent. */
std::vector<Element> knobIndicatorsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* slider : findAll<juce::Slider> (page))
    {
        if (!slider->isRotary() || !slider->isEnabled() || isBareWhiteOnDarkKnob (*slider, pageName))
            continue;

        if ((int) slider->getProperties().getWithDefault ("style", 0) != 2)
            elements.push_back ({pageName + ": value arc of knob " + describe (*slider), indicator, slider,
                                 slider->getLocalBounds(),
                                 [slider] { takeAwayColour (*slider, juce::Slider::rotarySliderFillColourId); }});

        // The pointer is read against the knob's face: its value arc, drawn beneath it, is taken
        // away first (the gradient knob's by turning it to its start, where its arc is empty). A
        // change of colour builds the knob's value text anew, so the text's place is left out.
        juce::Rectangle<int> valueText;

        for (auto* child : slider->getChildren())
            if (dynamic_cast<juce::Label*> (child) != nullptr)
                valueText = child->getBounds();

        Element pointer{pageName + ": pointer of knob " + describe (*slider),
                        indicator,
                        slider,
                        slider->getLocalBounds(),
                        [slider] { takeAwayColour (*slider, juce::Slider::thumbColourId); },
                        [slider]
                        {
                            if ((int) slider->getProperties().getWithDefault ("style", 0) == 2)
                            {
                                slider->setValue (slider->getMinimum(), juce::dontSendNotification);
                                slider->updateText();
                            }
                            else
                                takeAwayColour (*slider, juce::Slider::rotarySliderFillColourId);
                        }};
        pointer.ignored = valueText;
        elements.push_back (pointer);
    }

    return elements;
}

/** The arrow of every enabled drop-down. */
std::vector<Element> arrowsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* box : findAll<juce::ComboBox> (page))
        if (box->isEnabled())
            elements.push_back ({pageName + ": arrow of drop-down " + describe (*box), indicator, box,
                                 box->getLocalBounds(),
                                 [box] { takeAwayColour (*box, juce::ComboBox::arrowColourId); }});

    return elements;
}

/** The lit part of every meter that shows a level, taken away by lighting it in its track's
    colour. */
std::vector<Element> meterLevelsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* meter : findAll<BaseMeterComponent> (page))
    {
        const auto track = dynamic_cast<MeterComponent*> (meter) != nullptr
                               ? juce::Colours::black
                               : meter->findColour (VEX::meterTrackColourId);
        const auto name = pageName + ": level of meter " + juce::String (meter->getIndex()) + " (" +
                          juce::String (meter->getTargetLevel(), 0) + " dB), ";
        elements.push_back ({name + "upper segment", indicator, meter, meter->getLocalBounds(),
                             [meter, track] { meter->setColour (VEX::meterPeakColourId, track); }});
        elements.push_back ({name + "lower segment", indicator, meter, meter->getLocalBounds(),
                             [meter, track] { meter->setColour (VEX::meterLevelColourId, track); }});
    }

    return elements;
}

/** Unselected radio buttons' rings and the selected one's dot. */
std::vector<Element> radioButtonsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* radio : findAll<RadioButton> (page))
    {
        if (!radio->isEnabled())
            continue;

        if (radio->getToggleState())
            elements.push_back ({pageName + ": dot of selected radio button " + describe (*radio), indicator, radio,
                                 radio->getLocalBounds(),
                                 [radio] { takeAwayColour (*radio, juce::ComboBox::textColourId); }});
        else
            elements.push_back ({pageName + ": ring of radio button " + describe (*radio), indicator, radio,
                                 radio->getLocalBounds(),
                                 [radio] { takeAwayColour (*radio, juce::ComboBox::outlineColourId); }});
    }

    return elements;
}

/** The EQ curve's frequency and gain captions. */
std::vector<Element> eqAxesOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* curve : findAll<EqCurve> (page))
        if (curve->isEnabled())
            elements.push_back ({pageName + ": axis captions of the EQ curve", text, curve, curve->getLocalBounds(),
                                 [curve] { takeAwayColour (*curve, VEX::eqGridTextColourId); }});

    return elements;
}

/** The commonest colour of a picture: what most of it shows. */
juce::Colour commonestColour (const test::PixelProbe& picture)
{
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < picture.getImage().getHeight(); ++y)
        for (int x = 0; x < picture.getImage().getWidth(); ++x)
            ++counts[picture.at (x, y).getARGB()];

    if (counts.empty())
        return {};

    return juce::Colour (std::max_element (counts.begin(), counts.end(),
                                           [] (const auto& a, const auto& b) { return a.second < b.second; })
                             ->first);
}

/** The commonest colour of what was drawn, or nothing when nothing was. */
std::optional<juce::Colour> commonestInk (const std::vector<InkPixel>& ink)
{
    std::map<juce::uint32, int> drawn;

    for (const auto& pixel : ink)
        ++drawn[pixel.ink.getARGB()];

    if (drawn.empty())
        return std::nullopt;

    return juce::Colour (
        std::max_element (drawn.begin(), drawn.end(), [] (const auto& a, const auto& b) { return a.second < b.second; })
            ->first);
}

/** Buttons that the user switches on and off, with a fill of their own in at least one state:
    what most of the button shows when on against what it shows when off (the room's speakers
    have readings of their own). */
std::vector<Reading> togglesOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Reading> readings;

    for (auto* button : findAll<juce::TextButton> (page))
    {
        const bool toggles = button->getClickingTogglesState() || button->getRadioGroupId() != 0 ||
                             dynamic_cast<ParameterTextButton*> (button) != nullptr;

        if (!toggles || !button->isEnabled() || (int) button->getProperties().getWithDefault ("style", 0) == 6 ||
            dynamic_cast<RoomOutputButton*> (button) != nullptr ||
            (button->findColour (juce::TextButton::buttonColourId).isTransparent() &&
             button->findColour (juce::TextButton::buttonOnColourId).isTransparent()))
            continue;

        // A button of one fill in both states tells its state by its caption (MONO or STEREO).
        if (button->findColour (juce::TextButton::buttonColourId) ==
            button->findColour (juce::TextButton::buttonOnColourId))
            continue;

        const auto state = button->getToggleState();
        const auto picture = [&] (bool on)
        {
            button->setToggleState (on, juce::dontSendNotification);
            button->repaint();
            return test::PixelProbe (pictureOf (page, *button, button->getLocalBounds()));
        };
        const auto onPicture = picture (true), offPicture = picture (false);
        const auto on = commonestColour (onPicture), off = commonestColour (offPicture);
        button->setToggleState (state, juce::dontSendNotification);
        button->repaint();
        Reading reading{pageName + ": toggle on against off " + describe (*button),
                        indicator,
                        on,
                        off,
                        test::PixelProbe::contrastRatio (on, off),
                        1};
        // A switch that shows it is on by a mark of its own (a pill inside its cell) reads apart by
        // its shape: what it draws on its off fill.
        reading.shape = compareStates (onPicture, offPicture, off).shape;
        readings.push_back (reading);
    }

    return readings;
}

/** What a fader shows at a point, as drawn, beside the strip it slides on a little to its right. */
struct FaderReading
{
    double level = 0.0, track = 0.0, thumb = 0.0;
    juce::Colour levelColour, trackColour, thumbColour, strip;
};

/** The part of the track below the thumb (the level), the part above it and the thumb, each
    against the strip beside it. */
FaderReading readFader (juce::Component& page, juce::Slider& fader)
{
    const test::PixelProbe picture (pictureOf (page, fader, fader.getLocalBounds()));
    const auto width = fader.getWidth(), height = fader.getHeight();
    const auto position = (float) fader.getPositionOfValue (fader.getValue());
    const auto thumb = juce::roundToInt (((float) height - 28.0f) * (position / (float) height) + 14.0f);
    const auto centre = width / 2;
    const auto beside = juce::jmin (width - 1, centre + 20);
    FaderReading reading;

    // The strip beside the thumb, where nothing else is drawn.
    reading.strip = picture.at (beside, thumb - 7);
    reading.thumbColour = picture.at (centre, thumb - 7);
    reading.thumb = test::PixelProbe::contrastRatio (reading.thumbColour, reading.strip);

    if (const auto below = (thumb + 14 + height) / 2; below < height - 1 && below > thumb + 16)
    {
        reading.levelColour = picture.at (centre, below);
        reading.level = test::PixelProbe::contrastRatio (reading.levelColour, picture.at (beside, below));
    }

    if (const auto above = (thumb - 14) / 2; above > 1 && above < thumb - 16)
    {
        reading.trackColour = picture.at (centre, above);
        reading.track = test::PixelProbe::contrastRatio (reading.trackColour, picture.at (beside, above));
    }

    return reading;
}

std::vector<juce::Slider*> fadersOf (juce::Component& page)
{
    std::vector<juce::Slider*> faders;

    // A disabled fader is dimmed on purpose.
    for (auto* fader : findAll<juce::Slider> (page))
        if (fader->getSliderStyle() == juce::Slider::LinearBarVertical && fader->isEnabled())
            faders.push_back (fader);

    return faders;
}

/** The height, as drawn, of each knob's range captions: the rows that change when they are taken
    away. */
std::vector<std::pair<juce::String, int>> captionHeightsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<std::pair<juce::String, int>> heights;

    for (auto* slider : findAll<juce::Slider> (page))
    {
        auto& properties = slider->getProperties();

        if (!slider->isRotary() ||
            (properties["minLabel"].toString().isEmpty() && properties["maxLabel"].toString().isEmpty()))
            continue;

        const test::PixelProbe with (pictureOf (page, *slider, slider->getLocalBounds()));
        const auto minLabel = properties["minLabel"], maxLabel = properties["maxLabel"];
        properties.remove ("minLabel");
        properties.remove ("maxLabel");
        slider->repaint();
        const test::PixelProbe without (pictureOf (page, *slider, slider->getLocalBounds()));
        properties.set ("minLabel", minLabel);
        properties.set ("maxLabel", maxLabel);
        slider->repaint();
        int top = -1, bottom = -1;

        for (int y = 0; y < with.getImage().getHeight(); ++y)
            for (int x = 0; x < with.getImage().getWidth(); ++x)
                if (!test::PixelProbe::isClose (with.at (x, y), without.at (x, y), 1))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }

        // A knob whose captions are left out draws none.
        if (top >= 0)
            heights.emplace_back (pageName + ": range captions of knob " + describe (*slider), bottom - top + 1);
    }

    return heights;
}

void addAll (std::vector<Reading>& table, const std::vector<Reading>& readings)
{
    // An element that drew nothing (a meter at silence, an arc at its zero point) has nothing
    // to read.
    for (const auto& reading : readings)
        if (reading.pixels > 0)
            table.push_back (reading);
}

/** A meter's lit part against what lies just beside the meter, in the same row: its level is
    taken away (lit in its track's colour) to find where it is lit. */
Reading readBeside (juce::Component& page, BaseMeterComponent& meter, const juce::String& name)
{
    constexpr int margin = 2;
    const auto area = meter.getLocalBounds().expanded (margin, 0);
    const test::PixelProbe with (pictureOf (page, meter, area));
    const auto level = meter.findColour (VEX::meterLevelColourId);
    meter.setColour (VEX::meterLevelColourId, dynamic_cast<MeterComponent*> (&meter) != nullptr
                                                  ? juce::Colours::black
                                                  : meter.findColour (VEX::meterTrackColourId));
    meter.repaint();
    const test::PixelProbe without (pictureOf (page, meter, area));
    meter.setColour (VEX::meterLevelColourId, level);
    meter.repaint();
    // The commonest lit colour (the level's core) against the commonest colour beside the rows
    // where the meter is lit.
    std::map<juce::uint32, int> lit, beside;
    const auto width = with.getImage().getWidth();

    for (int y = 0; y < with.getImage().getHeight(); ++y)
    {
        bool litRow = false;

        for (int x = margin; x < width - margin; ++x)
        {
            if (!test::PixelProbe::isClose (with.at (x, y), without.at (x, y), 1))
            {
                ++lit[with.at (x, y).getARGB()];
                litRow = true;
            }
        }

        if (litRow)
            for (const auto x : {0, width - 1})
                ++beside[with.at (x, y).getARGB()];
    }

    Reading reading{name, indicator};
    const auto commonest = [] (const std::map<juce::uint32, int>& counts)
    {
        return juce::Colour (std::max_element (counts.begin(), counts.end(),
                                               [] (const auto& a, const auto& b) { return a.second < b.second; })
                                 ->first);
    };

    if (!lit.empty())
    {
        reading.foreground = commonest (lit);
        reading.background = commonest (beside);
        reading.ratio = test::PixelProbe::contrastRatio (reading.foreground, reading.background);
        reading.pixels = lit.begin()->second;
    }

    return reading;
}

/** The room view's speakers: muted, dimmed by a solo, and the solo ring. */
std::vector<Element> speakersOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Element> elements;

    for (auto* button : findAll<RoomOutputButton> (page))
    {
        const auto state = button->getRoomButtonState();
        const auto where = pageName + ": speaker " + button->getButtonText() + " ";

        if (RoomOutputButton::isMutedState (state) || button->mutedBySolo)
            elements.push_back ({where + (RoomOutputButton::isMutedState (state) ? "muted" : "dimmed by a solo"),
                                 indicator, button,
                                 button->getLocalBounds().withTrimmedBottom (RoomPanel::captionHeight),
                                 [button] { takeAwayColour (*button, VEX::roomOutputOffColourId); }});
        else if (RoomOutputButton::isSoloedState (state) && !button->getToggleState())
            elements.push_back ({where + "soloed", indicator, button,
                                 button->getLocalBounds().withTrimmedBottom (RoomPanel::captionHeight),
                                 [button] { takeAwayColour (*button, juce::TextButton::buttonOnColourId); }});
    }

    return elements;
}

/** The toggle state of every button below a component, put back as it was when this ends:
    switching a button of a radio group on switches the others off. */
class KeptToggleStates
{
public:
    explicit KeptToggleStates (juce::Component& root) { collect (root); }

    ~KeptToggleStates()
    {
        // Those that were off first, so that a radio group's button that was on stays on.
        for (const auto on : {false, true})
            for (auto& [button, state] : states)
                if (button != nullptr && state == on)
                    button->setToggleState (state, juce::dontSendNotification);
    }

private:
    void collect (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && dynamic_cast<RoomOutputButton*> (child) == nullptr)
                states.emplace_back (button, button->getToggleState());

            collect (*child);
        }
    }

    std::vector<std::pair<juce::Component::SafePointer<juce::Button>, bool>> states;
};

bool togglesState (juce::TextButton& button)
{
    return button.getClickingTogglesState() || button.getRadioGroupId() != 0 ||
           dynamic_cast<ParameterTextButton*> (&button) != nullptr;
}

/** The caption of every enabled text button, read by its strokes against its fill, in both
    states of a button that toggles (the room's speakers and the inverting knob-like buttons
    have readings of their own). */
std::vector<Reading> buttonCaptionsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Reading> readings;

    for (auto* button : findAll<juce::TextButton> (page))
    {
        const auto style = (int) button->getProperties().getWithDefault ("style", 0);

        if (button->getButtonText().isEmpty() || !button->isEnabled() || style == 6 || style == 7)
            continue;

        std::vector<bool> states{button->getToggleState()};

        if (togglesState (*button))
            states = {true, false};

        for (const auto on : states)
        {
            KeptToggleStates kept (page);
            const auto id = on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
            const bool specified = button->isColourSpecified (id);
            const auto colour = button->findColour (id);
            Element caption{pageName + ": caption of button \"" + button->getButtonText().replace ("\n", " ") + "\" (" +
                                (on ? "on" : "off") + ")",
                            text,
                            button,
                            button->getLocalBounds(),
                            [button, id] { takeAwayColour (*button, id); },
                            [button, on] { button->setToggleState (on, juce::dontSendNotification); }};
            readings.push_back (measureByTakingAway (page, {caption}).front());

            if (specified)
                button->setColour (id, colour);
            else
                button->removeColour (id);
        }
    }

    return readings;
}

/** The neutral "on" fill of every toggle that is off in the theme's way (the group-coloured ones
    aside) against the theme's: a muted strip reads as muted as a muted mix only when both show
    the same fill. */
std::vector<Reading> onFillsOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Reading> readings;
    const auto themeOn = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextButton::buttonOnColourId);
    const auto themeOff = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextButton::buttonColourId);

    for (auto* button : findAll<juce::TextButton> (page))
    {
        const auto on = button->findColour (juce::TextButton::buttonOnColourId);

        if (!togglesState (*button) || !button->isEnabled() || dynamic_cast<RoomOutputButton*> (button) != nullptr ||
            on.isTransparent() || on.getSaturation() > 0.1f ||
            on == button->findColour (juce::TextButton::buttonColourId))
            continue;

        KeptToggleStates kept (page);
        const auto picture = [&page, button] (bool shownOn)
        {
            button->setToggleState (shownOn, juce::dontSendNotification);
            button->repaint();
            return test::PixelProbe (pictureOf (page, *button, button->getLocalBounds()));
        };
        const auto fill = [&picture] (bool shownOn) { return commonestColour (picture (shownOn)); };
        // What switching on draws: the whole fill of most toggles, the pill of a switch among tabs.
        const auto drawn = commonestInk (inkBetween (picture (true), picture (false)));

        if (!drawn)
            continue;

        const auto shown = *drawn;

        // A toggle on a dark ground of its own (the meter bridge's, a coloured header) is off in
        // a shade of its own and shows its state its own way.
        if (test::PixelProbe::contrastRatio (fill (false), themeOff) > 1.5)
            continue;

        Reading reading{pageName + ": on fill of toggle " + describe (*button) + " agrees with the theme's",
                        1.5,
                        shown,
                        themeOn,
                        test::PixelProbe::contrastRatio (shown, themeOn),
                        1};
        reading.atMost = true;
        readings.push_back (reading);
    }

    return readings;
}

/** The pointer of every knob with a gradient arc (the speaker and headphone volumes) against the
    theme's pointer: the knobs of a window show their values alike. The pointer's colour is the
    commonest colour of what it draws, at its start where the arc is empty. */
std::vector<Reading> knobPointersOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Reading> readings;
    const auto themePointer = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Slider::thumbColourId);

    for (auto* slider : findAll<juce::Slider> (page))
    {
        if (!slider->isRotary() || !slider->isEnabled() ||
            (int) slider->getProperties().getWithDefault ("style", 0) != 2)
            continue;

        const auto value = slider->getValue();
        const bool specified = slider->isColourSpecified (juce::Slider::thumbColourId);
        const auto pointer = slider->findColour (juce::Slider::thumbColourId);
        slider->setValue (slider->getMinimum(), juce::dontSendNotification);
        slider->repaint();
        const test::PixelProbe with (pictureOf (page, *slider, slider->getLocalBounds()));
        takeAwayColour (*slider, juce::Slider::thumbColourId);
        slider->repaint();
        const test::PixelProbe without (pictureOf (page, *slider, slider->getLocalBounds()));
        const auto drawn = commonestInk (inkBetween (with, without));

        if (specified)
            slider->setColour (juce::Slider::thumbColourId, pointer);
        else
            slider->removeColour (juce::Slider::thumbColourId);

        slider->setValue (value, juce::dontSendNotification);
        slider->repaint();

        if (!drawn)
            continue;

        const auto shown = *drawn;
        Reading reading{pageName + ": pointer of knob " + describe (*slider) + " agrees with the theme's",
                        1.5,
                        shown,
                        themePointer,
                        test::PixelProbe::contrastRatio (shown, themePointer),
                        1};
        reading.atMost = true;
        readings.push_back (reading);
    }

    return readings;
}

/** A pair of states of one place, read apart by luminance or by shape. */
Reading readApart (const juce::String& name, const test::PixelProbe& first, const test::PixelProbe& second,
                   juce::Colour background)
{
    const auto apart = compareStates (first, second, background);
    Reading reading{name, indicator, apart.first, apart.second, apart.luminance, 1};
    reading.shape = apart.shape;
    return reading;
}

/** Each speaker of the room muted against playing, in the circumstances the window shows it
    (selected, in setup, dimmed by another's solo) and with no solo at all; and each speaker that
    a solo dims against the same speaker soloed. */
std::vector<Reading> speakerStatesOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Reading> readings;
    const auto buttons = findAll<RoomOutputButton> (page);

    if (buttons.empty())
        return readings;

    const auto picture = [&page] (RoomOutputButton& button)
    {
        button.repaint();
        return test::PixelProbe (
            pictureOf (page, button, button.getLocalBounds().withTrimmedBottom (RoomPanel::captionHeight)));
    };
    const auto circumstances = [] (RoomOutputButton& button)
    {
        juce::String said;
        said << (button.getSelectedState() ? ", selected" : "") << (button.getIsSetupPanelVisible() ? ", in setup" : "")
             << (button.mutedBySolo ? ", others soloed" : "");
        return said;
    };
    const auto muteApart = [&] (const juce::String& when)
    {
        for (auto* button : buttons)
        {
            const auto muted = button->getMutedState();
            const auto where = circumstances (*button);
            button->updateMutedState (true);
            const auto mutedPicture = picture (*button);
            button->updateMutedState (false);
            const auto playing = picture (*button);
            button->updateMutedState (muted);
            readings.push_back (
                readApart (pageName + ": speaker " + button->getButtonText() + " muted against playing" + where + when,
                           mutedPicture, playing, button->findColour (VEX::panelBackgroundColourId)));
        }
    };

    muteApart ({});

    std::vector<RoomOutputButton*> soloed;

    for (auto* button : buttons)
        if (button->getSoloedState())
            soloed.push_back (button);

    if (soloed.empty())
        return readings;

    for (auto* button : buttons)
    {
        if (button->getSoloedState() || button->getMutedState() || !button->mutedBySolo)
            continue;

        button->updateSoloState (true);
        const auto soloPicture = picture (*button);
        button->updateSoloState (false);
        readings.push_back (readApart (pageName + ": speaker " + button->getButtonText() +
                                           " soloed against dimmed by a solo" + circumstances (*button),
                                       soloPicture, picture (*button),
                                       button->findColour (VEX::panelBackgroundColourId)));
    }

    for (auto* button : soloed)
        button->updateSoloState (false);

    muteApart (", no solo");

    for (auto* button : soloed)
        button->updateSoloState (true);

    return readings;
}

/** Each valid profile of the list active against not. */
std::vector<Reading> profileStatesOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Reading> readings;

    for (auto* tile : findAll<ProfileComponent> (page))
    {
        if (!tile->isValid())
            continue;

        const auto active = tile->getActiveStatus();
        const auto picture = [&page, tile] (bool shouldBeActive)
        {
            tile->setActiveStatus (shouldBeActive);
            tile->repaint();
            return test::PixelProbe (pictureOf (page, *tile, tile->getLocalBounds()));
        };
        const auto activePicture = picture (true);
        const auto inactivePicture = picture (false);
        tile->setActiveStatus (active);
        tile->repaint();
        readings.push_back (readApart (pageName + ": profile \"" + tile->getProfileName() + "\" active against not",
                                       activePicture, inactivePicture, tile->getBackground()));
    }

    return readings;
}

// The mixer window's monitoring section, mutes and histories, the control bar's switch among the
// tabs and the profile overwrite dialogue's list ------------------------------------------------

/** A button that is off against what lies around it, its caption or icon taken away first: its
    fill or its ring must stand out. The button is put back as it was. */
Reading readOff (juce::Component& window, juce::TextButton& button, const juce::String& element,
                 const juce::String& around)
{
    KeptToggleStates kept (*button.getParentComponent());
    const bool specified = button.isColourSpecified (juce::TextButton::textColourOffId);
    const auto caption = button.findColour (juce::TextButton::textColourOffId);
    Element off{element + " (off) against " + around,
                indicator,
                &button,
                button.getLocalBounds(),
                [&button] { button.setVisible (false); },
                [&button]
                {
                    button.setToggleState (false, juce::dontSendNotification);
                    takeAwayColour (button, juce::TextButton::textColourOffId);
                }};
    const auto reading = measureByTakingAway (window, {off}).front();
    button.setVisible (true);

    if (specified)
        button.setColour (juce::TextButton::textColourOffId, caption);
    else
        button.removeColour (juce::TextButton::textColourOffId);

    return reading;
}

/** Each eye of the monitoring section hidden against the section (the control that brings the
    strips back) and shown against hidden; the section's buttons, off, against the section. Each
    is put back as it was. */
std::vector<Reading> monitoringOf (juce::Component& window, const juce::String& name)
{
    std::vector<Reading> readings;

    for (auto* section : findAll<MonitoringComponent> (window))
    {
        const auto face = section->findColour (VEX::mixHeaderBackgroundColourId);

        for (auto* eye : {&section->getMicEye(), &section->getOptEye(), &section->getDawEye()})
        {
            const auto shown = eye->getToggleState();
            const auto picture = [&window, eye] (bool shownState)
            {
                eye->setToggleState (shownState, juce::dontSendNotification);
                eye->repaint();
                return test::PixelProbe (pictureOf (window, *eye, eye->getLocalBounds()));
            };
            readings.push_back (readApart (name + ": eye " + describe (*eye) + " shown against hidden", picture (true),
                                           picture (false), face));
            Element hidden{name + ": eye " + describe (*eye) + " hidden against the section",
                           indicator,
                           eye,
                           eye->getLocalBounds(),
                           [eye] { eye->setVisible (false); },
                           [eye] { eye->setToggleState (false, juce::dontSendNotification); }};
            addAll (readings, measureByTakingAway (window, {hidden}));
            eye->setVisible (true);
            eye->setToggleState (shown, juce::dontSendNotification);
            eye->repaint();
        }

        for (auto* button :
             std::initializer_list<juce::TextButton*>{&section->getMuteButton(), &section->getDimButton(),
                                                      &section->getPolarityButton(), &section->getMonoButton()})
            readings.push_back (readOff (window, *button, name + ": button " + describe (*button), "the section"));
    }

    return readings;
}

/** The mute button of every mix, off, against the mix's face: the mixer shows a switch that is off
    one way, the monitoring section's. */
std::vector<Reading> mixMutesOf (juce::Component& window, const juce::String& name)
{
    std::vector<Reading> readings;
    const auto read = [&] (juce::Component& face, juce::TextButton& mute, const juce::String& faceName)
    {
        if (mute.isShowing())
            readings.push_back (readOff (window, mute, name + ": mute of mix " + describe (face), faceName));
    };

    for (auto* header : findAll<MixHeaderComponent> (window))
        read (*header, header->getMuteButton(), "its header");

    for (auto* content : findAll<MixContentComponent> (window))
        read (*content, content->getMuteButton(), "its face");

    return readings;
}

/** The bars of every history that shows some against its track, by their weakest pixel: the
    bars are drawn in a gradient, and every height of it must stand out. */
std::vector<Reading> historiesOf (juce::Component& window, const juce::String& name)
{
    std::vector<Reading> readings;
    int count = 0;

    for (auto* history : findAll<MeterTimeLineComponent> (window))
    {
        // The track is what most of the strip shows; a bar is every pixel that differs from it.
        const test::PixelProbe picture (pictureOf (window, *history, history->getLocalBounds()));
        const auto ink = inkOn (picture, commonestColour (picture));
        Reading reading{name + ": bars of history " + juce::String (count++) + " against its track", indicator};
        reading.pixels = (int) ink.size();
        reading.ratio = ink.empty() ? 0.0 : 21.0;

        for (const auto& pixel : ink)
        {
            if (pixel.ratio < reading.ratio)
            {
                reading.ratio = pixel.ratio;
                reading.foreground = pixel.ink;
                reading.background = pixel.beneath;
            }
        }

        readings.push_back (reading);
    }

    return readings;
}

/** BYPASS on against the page tab shown, in the control bar: a switch that is on must not look
    like the page the window shows. */
std::vector<Reading> controlBarSwitchesOf (juce::Component& window, const juce::String& name)
{
    std::vector<Reading> readings;

    for (auto* bar : findAll<ControlBar> (window))
    {
        auto& bypass = bar->getBypassButton();
        auto& tab = bar->getSpeakersButton();

        if (!bypass.isVisible() || !tab.isVisible())
            continue;

        KeptToggleStates kept (*bar);
        const auto picture = [&window] (juce::Button& button)
        {
            button.setToggleState (true, juce::dontSendNotification);
            button.repaint();
            return test::PixelProbe (pictureOf (window, button, button.getLocalBounds()));
        };
        readings.push_back (readApart (name + ": BYPASS on against the selected tab SPEAKERS", picture (bypass),
                                       picture (tab), bar->findColour (juce::ResizableWindow::backgroundColourId)));
    }

    return readings;
}

/** The profile overwrite dialogue's list with a profile chosen (the one to be overwritten): the
    chosen row against the same row not chosen, its name read by its strokes, and its name against
    another's, which it must not fall below. */
std::vector<Reading> overwriteListOf (juce::Component& page, const juce::String& pageName)
{
    std::vector<Reading> readings;

    for (auto* list : findAll<juce::ListBox> (page))
    {
        auto* model = dynamic_cast<ProfilesListModel*> (list->getModel());

        if (model == nullptr || model->getNumRows() < 2)
            continue;

        const int chosen = juce::jmax (0, list->getSelectedRow()), other = chosen == 0 ? 1 : 0;
        const auto row = [list] (int index) { return list->getRowPosition (index, true); };
        const auto picture = [&page, list] (juce::Rectangle<int> area)
        {
            list->repaint();
            return test::PixelProbe (pictureOf (page, *list, area));
        };
        const auto background = list->findColour (juce::ListBox::backgroundColourId);

        list->selectRow (other);
        const auto notChosen = picture (row (chosen));
        list->selectRow (chosen);
        const auto chosenPicture = picture (row (chosen));
        const auto otherPicture = picture (row (other));
        readings.push_back (
            readApart (pageName + ": chosen profile row against not chosen", chosenPicture, notChosen, background));

        // The names taken away, the rows keep their fills.
        model->clearProfileDetails();
        const auto names = [&] (const test::PixelProbe& with, juce::Rectangle<int> area)
        { return readStrokes (inkBetween (with, picture (area))); };
        const auto chosenName = names (chosenPicture, row (chosen));
        const auto otherName = names (otherPicture, row (other));
        Reading name{pageName + ": name of the chosen profile row",
                     text,
                     chosenName.ink,
                     chosenName.beneath,
                     chosenName.ratio,
                     chosenName.pixels,
                     chosenName.glyphHeight};
        readings.push_back (name);
        Reading notDimmer{pageName + ": name of the chosen profile row against a name not chosen",
                          otherName.ratio,
                          chosenName.ink,
                          chosenName.beneath,
                          chosenName.ratio,
                          chosenName.pixels,
                          0};
        readings.push_back (notDimmer);
    }

    return readings;
}

/** Everything of one composed window that the table holds. */
std::vector<Reading> measureWindow (juce::Component& window, const juce::String& name)
{
    std::vector<Reading> readings;
    const auto add = [&readings] (const std::vector<Reading>& more)
    { readings.insert (readings.end(), more.begin(), more.end()); };

    // States first: the readings below take their elements away for good.
    add (speakerStatesOf (window, name));
    add (profileStatesOf (window, name));
    add (togglesOf (window, name));
    add (buttonCaptionsOf (window, name));
    add (onFillsOf (window, name));
    add (knobPointersOf (window, name));
    add (monitoringOf (window, name));
    add (mixMutesOf (window, name));
    add (historiesOf (window, name));
    add (controlBarSwitchesOf (window, name));

    for (const auto& find :
         {labelsOf, knobCaptionsOf, knobIndicatorsOf, arrowsOf, meterLevelsOf, radioButtonsOf, eqAxesOf, speakersOf})
        add (measureByTakingAway (window, find (window, name)));

    // The faders' dB scales, drawn into the faders' own pictures, their levels and thumbs.
    for (auto* fader : fadersOf (window))
    {
        readings.push_back (measureAgainstCommonest (window, *fader,
                                                     fader->getLocalBounds().withWidth (fader->getWidth() / 2 - 18),
                                                     name + ": dB scale of fader " + describe (*fader), text));
        const auto reading = readFader (window, *fader);

        if (reading.level > 0.0)
            readings.push_back ({name + ": level below the thumb of fader " + describe (*fader), indicator,
                                 reading.levelColour, reading.strip, reading.level, 1});

        readings.push_back ({name + ": thumb of fader " + describe (*fader), indicator, reading.thumbColour,
                             reading.strip, reading.thumb, 1});
    }

    // The metering window's scale numbers, drawn into the meters' own pictures.
    for (auto* meter : findAll<ExtendedMeterComponent> (window))
        if (meter->getUnitLabel().isVisible())
            readings.push_back (measureAgainstCommonest (
                window, *meter, {meter->proportionOfWidth (0.5f) - 45, 0, 48, meter->getHeight()},
                name + ": scale of meter " + juce::String (meter->getIndex()), text));

    // The metering window's selected PRE or POST against the panel.
    std::vector<Element> selectors;

    for (auto* bridge : findAll<MeterBridge> (window))
        for (auto* button : findAll<juce::TextButton> (*bridge))
            if (button->getToggleState())
                selectors.push_back ({name + ": selected " + button->getButtonText() + " of a bridge", indicator,
                                      button, button->getLocalBounds(),
                                      [button] { takeAwayColour (*button, juce::TextButton::buttonOnColourId); }});

    add (measureByTakingAway (window, selectors));
    return readings;
}

// The main window at its default size while the device plays ----------------------------------

/** A speaker's place in the room as drawn, its wave over it, its caption left out. */
test::PixelProbe speakerPicture (juce::Component& window, RoomOutputButton& button)
{
    button.repaint();
    return test::PixelProbe (
        pictureOf (window, button, button.getLocalBounds().withTrimmedBottom (RoomPanel::captionHeight)));
}

/** How far a pair of states is from failing: below 1 it fails by both measures. */
double apartMargin (const Reading& reading)
{
    return std::max (reading.shape / minimumShapeDifference, reading.ratio / reading.threshold);
}

/** Each speaker that a solo dims against the same speaker muted (through its Mute param, as a
    click mutes it), while the levels come in and its wave runs: the frame of a whole cycle in
    which the two read least apart. A muted speaker plays nothing; after the solo is cleared it
    stays silent, so it must not pass for one that the solo dims. */
std::vector<Reading> mutedAgainstDimmedOf (juce::Component& window, const juce::String& name,
                                           ComposedWindows::Signal& signal)
{
    std::vector<RoomOutputButton*> dimmed;

    for (auto* button : findAll<RoomOutputButton> (window))
        if (button->mutedBySolo && !button->getMutedState() && !button->getSoloedState())
            dimmed.push_back (button);

    std::map<RoomOutputButton*, Reading> worst;

    for (int frame = 0; frame < signal.getFramesPerCycle(); ++frame, signal.nextFrame())
    {
        for (auto* button : dimmed)
        {
            const auto dimmedPicture = speakerPicture (window, *button);
            button->toggleMutedState();
            const auto mutedPicture = speakerPicture (window, *button);
            button->toggleMutedState();
            const auto reading = readApart (
                name + ": speaker " + button->getButtonText() + " muted against dimmed by a solo, waves running",
                mutedPicture, dimmedPicture, button->findColour (VEX::panelBackgroundColourId));

            if (const auto found = worst.find (button);
                found == worst.end() || apartMargin (reading) < apartMargin (found->second))
                worst[button] = reading;
        }
    }

    std::vector<Reading> readings;

    for (auto* button : dimmed)
        if (const auto found = worst.find (button); found != worst.end())
            readings.push_back (found->second);

    return readings;
}

/** Each soloed speaker's wave over a whole cycle: its strongest pixel on the speaker's disc
    against the disc beneath it, in the frame where that is weakest (the wave shows the signal
    of the one speaker being listened to), and the most pixels of a frame that stand out beside
    the disc (none: the wave stays on it). */
std::vector<Reading> soloedWavesOf (juce::Component& window, const juce::String& name, ComposedWindows::Signal& signal)
{
    struct Worst
    {
        Reading onDisc, outside;
    };

    std::vector<RoomOutputButton*> soloed;

    for (auto* button : findAll<RoomOutputButton> (window))
        if (RoomOutputButton::isSoloedState (button->getRoomButtonState()) && button->getIndicator() != nullptr &&
            button->getIndicator()->isVisible() && button->getIndicator()->getAlpha() > 0.0f)
            soloed.push_back (button);

    std::map<RoomOutputButton*, Worst> worst;

    for (auto* button : soloed)
    {
        auto& entry = worst[button];
        entry.onDisc = {name + ": speaker " + button->getButtonText() + " soloed, its wave against its disc",
                        indicator};
        entry.onDisc.ratio = std::numeric_limits<double>::max();
        entry.outside = {name + ": speaker " + button->getButtonText() +
                             " soloed, pixels of its wave standing beside its disc",
                         0.0};
        entry.outside.atMost = true;
        entry.outside.pixels = 1;
    }

    for (int frame = 0; frame < signal.getFramesPerCycle(); ++frame, signal.nextFrame())
    {
        for (auto* button : soloed)
        {
            auto* wave = button->getIndicator();
            const auto background = button->findColour (VEX::panelBackgroundColourId);
            const auto with = speakerPicture (window, *button);
            wave->setVisible (false);
            const auto without = speakerPicture (window, *button);
            wave->setVisible (true);
            InkPixel strongest;
            int outside = 0;

            for (const auto& pixel : inkBetween (with, without))
            {
                if (test::PixelProbe::isClose (pixel.beneath, background, 2))
                    outside += test::PixelProbe::contrastRatio (pixel.ink, background) >= 1.5 ? 1 : 0;
                else if (pixel.ratio > strongest.ratio)
                    strongest = pixel;
            }

            auto& entry = worst[button];

            if (strongest.ratio < entry.onDisc.ratio)
            {
                entry.onDisc.ratio = strongest.ratio;
                entry.onDisc.foreground = strongest.ink;
                entry.onDisc.background = strongest.beneath;
                entry.onDisc.pixels = 1;
            }

            entry.outside.ratio = std::max (entry.outside.ratio, (double) outside);
        }
    }

    std::vector<Reading> readings;

    for (auto* button : soloed)
    {
        readings.push_back (worst[button].onDisc);
        readings.push_back (worst[button].outside);
    }

    return readings;
}

/** Each playing speaker's wave that is not soloed over a whole cycle: on its disc, or inside the
    bare ring of a speaker that a solo dims, its strongest pixel against what lies beneath it, in
    the frame where that is weakest. The wave tells at a glance which speakers carry signal. */
std::vector<Reading> playingWavesOf (juce::Component& window, const juce::String& name, ComposedWindows::Signal& signal)
{
    std::vector<RoomOutputButton*> playing;

    for (auto* button : findAll<RoomOutputButton> (window))
        if (!button->getMutedState() && !RoomOutputButton::isSoloedState (button->getRoomButtonState()) &&
            button->getIndicator() != nullptr && button->getIndicator()->isVisible() &&
            button->getIndicator()->getAlpha() > 0.0f)
            playing.push_back (button);

    std::map<RoomOutputButton*, Reading> worst;

    for (auto* button : playing)
    {
        auto& reading = worst[button];
        reading = {name + ": speaker " + button->getButtonText() +
                       (button->isDimmed() ? " dimmed by a solo, its wave inside its ring"
                                           : " playing, its wave against its disc"),
                   indicator};
        reading.ratio = std::numeric_limits<double>::max();
        reading.pixels = 1;
    }

    for (int frame = 0; frame < signal.getFramesPerCycle(); ++frame, signal.nextFrame())
    {
        for (auto* button : playing)
        {
            auto* wave = button->getIndicator();
            const auto with = speakerPicture (window, *button);
            wave->setVisible (false);
            const auto without = speakerPicture (window, *button);
            wave->setVisible (true);
            InkPixel strongest;

            for (const auto& pixel : inkBetween (with, without))
                if (pixel.ratio > strongest.ratio)
                    strongest = pixel;

            if (auto& reading = worst[button]; strongest.ratio < reading.ratio)
            {
                reading.ratio = strongest.ratio;
                reading.foreground = strongest.ink;
                reading.background = strongest.beneath;
            }
        }
    }

    std::vector<Reading> readings;

    for (auto* button : playing)
        readings.push_back (worst[button]);

    return readings;
}

/** The room's clear buttons against the room, their captions and icons taken away first: a
    button that clears every mute or solo reads as one. */
std::vector<Reading> clearButtonsOf (juce::Component& window, const juce::String& name)
{
    std::vector<Reading> readings;

    for (auto* room : findAll<RoomPanel> (window))
    {
        for (auto* button : {&room->getClearMuteButton(), &room->getClearSoloButton()})
        {
            if (!button->isVisible())
                continue;

            const auto caption = button->findColour (juce::TextButton::textColourOffId);
            const auto fill = button->findColour (juce::TextButton::buttonColourId);
            Element shown{name + ": clear button " + describe (*button) + " against the room",
                          indicator,
                          button,
                          button->getLocalBounds(),
                          [button] { button->setVisible (false); },
                          [button, fill] { button->setColour (juce::TextButton::textColourOffId, fill); }};
            addAll (readings, measureByTakingAway (window, {shown}));
            button->setVisible (true);
            button->setColour (juce::TextButton::textColourOffId, caption);
        }
    }

    return readings;
}

/** The room's SETUP button on against off: what most of it shows in each state. */
std::vector<Reading> setupButtonsOf (juce::Component& window, const juce::String& name)
{
    std::vector<Reading> readings;

    for (auto* room : findAll<RoomPanel> (window))
    {
        auto& button = room->setupButton;

        if (!button.isVisible())
            continue;

        const auto state = button.getToggleState();
        const auto picture = [&] (bool on)
        {
            button.setToggleState (on, juce::dontSendNotification);
            button.repaint();
            return commonestColour (test::PixelProbe (pictureOf (window, button, button.getLocalBounds())));
        };
        const auto on = picture (true), off = picture (false);
        button.setToggleState (state, juce::dontSendNotification);
        button.repaint();
        readings.push_back ({name + ": toggle on against off \"SETUP\" of the room", indicator, on, off,
                             test::PixelProbe::contrastRatio (on, off), 1});
    }

    return readings;
}

/** What the main window at its default size shows of the room while the device plays. */
std::vector<Reading> measurePlayingWindow (juce::Component& window, const juce::String& name,
                                           ComposedWindows::Signal& signal)
{
    std::vector<Reading> readings;
    const auto add = [&readings] (const std::vector<Reading>& more)
    { readings.insert (readings.end(), more.begin(), more.end()); };

    add (speakerStatesOf (window, name));
    add (mutedAgainstDimmedOf (window, name, signal));
    add (soloedWavesOf (window, name, signal));
    add (playingWavesOf (window, name, signal));
    add (setupButtonsOf (window, name));
    add (clearButtonsOf (window, name));
    return readings;
}

std::vector<Reading> measureTheme (const juce::String& theme)
{
    std::vector<Reading> table;

    // Menus and the lists of drop-downs: every item legible, an inactive one dimmer but made out.
    for (const auto kind : {MenuItemSample::Kind::item, MenuItemSample::Kind::highlighted, MenuItemSample::Kind::header,
                            MenuItemSample::Kind::inactive})
    {
        MenuItemSample sample (kind);
        const auto inactive = kind == MenuItemSample::Kind::inactive;
        const juce::String names[] = {"menu item", "inactive menu item", "highlighted menu item", "menu header"};
        addAll (table, measureByTakingAway (sample, {{names[(int) kind], inactive ? indicator : text, &sample,
                                                      sample.getLocalBounds(), [&sample] { sample.caption = {}; }}}));
    }

    ComposedWindows::visitAll (
        [&table, theme] (juce::Component& window, const juce::String& name)
        {
            test::TestArtefacts::writePng (window.createComponentSnapshot (window.getLocalBounds(), true, scale),
                                           "readability-" + name.replace (",", "").replace (" ", "-").toLowerCase() +
                                               "-" + theme);
            addAll (table, measureWindow (window, name));
        });

    // The main window as it opens, while the device plays: its room with the waves running.
    ComposedWindows::visitMainWindowPlaying (
        [&table, theme] (juce::Component& window, const juce::String& name, ComposedWindows::Signal& signal)
        {
            test::TestArtefacts::writePng (window.createComponentSnapshot (window.getLocalBounds(), true, scale),
                                           "readability-" + name.replace (",", "").replace (" ", "-").toLowerCase() +
                                               "-" + theme);
            addAll (table, measurePlayingWindow (window, name, signal));
        });

    // The same with no solo: every speaker that is not muted plays on its disc.
    ComposedWindows::Speakers noSolo;
    noSolo.soloed.clear();
    ComposedWindows::visitMainWindowPlaying (
        [&table, theme] (juce::Component& window, const juce::String& page, ComposedWindows::Signal& signal)
        {
            const auto name = page + ", no solo";
            test::TestArtefacts::writePng (window.createComponentSnapshot (window.getLocalBounds(), true, scale),
                                           "readability-" + name.replace (",", "").replace (" ", "-").toLowerCase() +
                                               "-" + theme);
            addAll (table, measurePlayingWindow (window, name, signal));
        },
        noSolo);

    // The room view's speakers in the fronts' dark colour.
    {
        FrontsSample fronts;
        addAll (table, measureByTakingAway (fronts, speakersOf (fronts, "fronts")));
    }

    // The fronts' colour as the EQ curve and the selected output's meter.
    {
        auto page = createPage ("EQ curve");
        std::vector<Element> elements;

        for (auto* curve : findAll<EqCurve> (*page))
        {
            if (!curve->isEnabled())
                continue;

            curve->setColour (VEX::accentColourId, VEX::getSpeakerGroupColour (2));
            elements.push_back ({"EQ curve: curve in the fronts' colour", indicator, curve, curve->getLocalBounds(),
                                 [curve] { takeAwayColour (*curve, VEX::accentColourId); }});
        }

        addAll (table, measureByTakingAway (*page, elements));
    }
    {
        SelectedOutputSample sample;
        std::vector<Element> elements;

        // The sample holds the main window's group first, then the metering window's. The meter
        // is read against its own track, and its lit part against the bridge just beside it.
        for (size_t i = 0; i < sample.groups.size(); ++i)
        {
            auto* meter = sample.groups[i]->getMeter (0);

            if (meter == nullptr)
                continue;

            const auto where = juce::String (i == 0 ? "main window" : "metering window");
            table.push_back (readBeside (sample, *meter,
                                         where + ": selected output's meter in the fronts' colour "
                                                 "beside the bridge"));
            elements.push_back ({where + ": selected output's meter in the fronts' colour", indicator, meter,
                                 meter->getLocalBounds(),
                                 [meter]
                                 {
                                     const auto track = dynamic_cast<MeterComponent*> (meter) != nullptr
                                                            ? juce::Colours::black
                                                            : meter->findColour (VEX::meterTrackColourId);
                                     meter->setColour (VEX::meterLevelColourId, track);
                                 }});
        }

        addAll (table, measureByTakingAway (sample, elements));
    }

    // The profile overwrite dialogue with a profile chosen: the captions of its field and list,
    // which tell which list chooses the profile to overwrite, and the list.
    {
        auto page = createPage ("profile dialogs");
        const juce::String name ("profile overwrite dialogue");

        // The captions sit above the field and the list, their empty top border beyond the
        // dialogue's edge, so they are taken as the dialogue's children.
        for (auto* dialogue : findAll<ProfileOverwriteDialogueComponent> (*page))
            for (auto* child : dialogue->getChildren())
                if (auto* caption = dynamic_cast<juce::Label*> (child))
                    addAll (table, measureByTakingAway (*page, {{name + ": label " + describe (*caption), text, caption,
                                                                 caption->getLocalBounds(), [caption] {
                                                                     takeAwayColour (*caption,
                                                                                     juce::Label::textColourId);
                                                                 }}}));

        addAll (table, overwriteListOf (*page, name));
    }

    // The waiting box's spinner.
    {
        WaitingBoxSample box;
        addAll (table, {measureAgainstCommonest (box, box.wheel, {0, 0, box.getWidth(), LoadingWheel::wheelSize},
                                                 "waiting box: spinner", indicator)});
    }

    return table;
}

juce::String hex (juce::Colour colour)
{
    return "#" + colour.toDisplayString (false).toLowerCase();
}

class ReadabilityTest : public ::testing::TestWithParam<VEX::ThemeId>
{
};

TEST_P (ReadabilityTest, EveryTextAndIndicatorStandsOut)
{
    test::ScopedTheme theme (GetParam());
    const auto table = measureTheme (test::ScopedTheme::getName (GetParam()));
    juce::String report ("element | foreground | background | ratio | threshold | glyph height | shape\n");
    int menuItems = 0, labels = 0, meters = 0, arrows = 0, speakers = 0, pointers = 0, toggles = 0, radios = 0,
        faders = 0, axes = 0, windows = 0, profileNames = 0, captions = 0, onFills = 0, speakerPairs = 0,
        profilePairs = 0, mutedDimmedPairs = 0, soloedWaves = 0, setupToggles = 0, playingWaves = 0, dimmedWaves = 0,
        clearButtons = 0;
    std::set<juce::String> windowNames;

    for (const auto& reading : table)
    {
        EXPECT_TRUE (reading.passes()) << reading.element << ": " << hex (reading.foreground) << " on "
                                       << hex (reading.background) << " " << reading.ratio
                                       << (reading.atMost ? " (at most " : " (") << reading.threshold
                                       << "), glyph height " << reading.glyphHeight << ", shape " << reading.shape;
        report << reading.element << " | " << hex (reading.foreground) << " | " << hex (reading.background) << " | "
               << juce::String (reading.ratio, 2) << " | " << (reading.atMost ? "at most " : "")
               << juce::String (reading.threshold, 1) << " | "
               << (reading.glyphHeight > 0 ? juce::String (reading.glyphHeight) : juce::String ("-")) << " | "
               << (reading.shape >= 0.0 ? juce::String (reading.shape, 2) : juce::String ("-")) << "\n";
        menuItems += reading.element.contains ("menu") ? 1 : 0;
        labels += reading.element.contains (": label ") ? 1 : 0;
        meters += reading.element.contains ("level of meter") ? 1 : 0;
        arrows += reading.element.contains ("arrow of drop-down") ? 1 : 0;
        speakers += reading.element.contains (": speaker ") ? 1 : 0;
        pointers += reading.element.contains (": pointer of knob") ? 1 : 0;
        toggles += reading.element.contains (": toggle on against off") ? 1 : 0;
        radios += reading.element.contains ("radio button") ? 1 : 0;
        faders += reading.element.contains (": thumb of fader") ? 1 : 0;
        axes += reading.element.contains ("axis captions of the EQ curve") ? 1 : 0;
        profileNames +=
            reading.element.contains ("label \"DEFAULT\"") || reading.element.contains ("label \"STUDIO\"") ? 1 : 0;
        captions += reading.element.contains (": caption of button ") ? 1 : 0;
        onFills += reading.element.contains (": on fill of toggle ") ? 1 : 0;
        speakerPairs += reading.element.contains (" muted against playing") ? 1 : 0;
        profilePairs += reading.element.contains (" active against not") ? 1 : 0;
        mutedDimmedPairs += reading.element.contains (" muted against dimmed by a solo, waves running") ? 1 : 0;
        soloedWaves += reading.element.contains (" soloed, its wave against its disc") ? 1 : 0;
        setupToggles += reading.element.contains ("toggle on against off \"SETUP\"") ? 1 : 0;
        playingWaves += reading.element.contains (" playing, its wave against its disc") ? 1 : 0;
        dimmedWaves += reading.element.contains (" dimmed by a solo, its wave inside its ring") ? 1 : 0;
        clearButtons += reading.element.contains (": clear button ") ? 1 : 0;

        if (reading.element.contains (" window"))
            windowNames.insert (reading.element.upToFirstOccurrenceOf (":", false, false));
    }

    windows = (int) windowNames.size();

    // Every kind of element was found and measured.
    EXPECT_EQ (menuItems, 4);
    EXPECT_GT (labels, 20);
    EXPECT_GT (meters, 10);
    EXPECT_GT (arrows, 3);
    EXPECT_GT (speakers, 4);
    EXPECT_GT (pointers, 3);
    EXPECT_GT (toggles, 10);
    EXPECT_GE (radios, 2);
    EXPECT_GT (faders, 5);
    EXPECT_GE (profileNames, 2) << "the active profile's name and an inactive one's";
    EXPECT_GE (axes, 1) << "the EQ window's curve (the setup page's draws no captions)";
    EXPECT_GE (windows, 6) << "three pages of the main window, the mixer, metering and EQ windows";
    EXPECT_GT (captions, 20);
    EXPECT_GT (onFills, 10);
    EXPECT_GT (speakerPairs, 10) << "every speaker of the SPEAKERS and SETUP pages, with and without a solo";
    EXPECT_GE (profilePairs, 2);
    EXPECT_GT (mutedDimmedPairs, 10) << "every speaker a solo dims, on the SPEAKERS and SETUP pages while playing";
    EXPECT_GE (soloedWaves, 2) << "the soloed speaker's wave on the SPEAKERS and SETUP pages while playing";
    EXPECT_GE (setupToggles, 2) << "the room's SETUP button on both pages while playing";
    EXPECT_GE (playingWaves, 2 * 14) << "every speaker neither muted nor soloed, on the SPEAKERS and SETUP pages "
                                        "while playing without a solo";
    EXPECT_GE (dimmedWaves, 2 * 13) << "every speaker a solo dims, on the SPEAKERS and SETUP pages while playing";
    EXPECT_GE (clearButtons, 2 * 2 + 2) << "MUTE and SOLO on both pages while playing, MUTE alone without a solo";
    EXPECT_EQ (std::count_if (table.begin(), table.end(),
                              [] (const Reading& reading)
                              { return reading.element.startsWith ("profile overwrite dialogue: label "); }),
               2)
        << "the overwrite dialogue's captions of its name field and its list";
    EXPECT_GE (std::count_if (table.begin(), table.end(),
                              [] (const Reading& reading) { return reading.element.contains (": mute of mix "); }),
               2)
        << "the mutes of the mixer window's closed cue mixes";

    const auto folder = test::TestArtefacts::getFolder();
    folder.createDirectory();
    folder.getChildFile ("readability-" + test::ScopedTheme::getName (GetParam()) + ".txt").replaceWithText (report);
}

/** An inactive menu item is dimmer than an active one; a muted speaker (a ring struck through)
    looks different from one dimmed by another's solo (a bare ring); the active profile's name
    stands apart from the others'. */
TEST_P (ReadabilityTest, StatesReadApart)
{
    test::ScopedTheme theme (GetParam());

    MenuItemSample active (MenuItemSample::Kind::item), inactive (MenuItemSample::Kind::inactive);
    const auto activeReading = measureByTakingAway (
        active, {{"item", text, &active, active.getLocalBounds(), [&active] { active.caption = {}; }}});
    const auto inactiveReading = measureByTakingAway (
        inactive, {{"inactive", text, &inactive, inactive.getLocalBounds(), [&inactive] { inactive.caption = {}; }}});
    EXPECT_LT (inactiveReading[0].ratio, activeReading[0].ratio - 0.5);

    FrontsSample fronts;
    auto* muted = fronts.buttons[1].get();
    auto* dimmed = fronts.buttons[3].get();
    const auto area = [] (juce::Component& button)
    { return button.getLocalBounds().withTrimmedBottom (RoomPanel::captionHeight); };
    const auto marked = compareStates (test::PixelProbe (pictureOf (fronts, *muted, area (*muted))),
                                       test::PixelProbe (pictureOf (fronts, *dimmed, area (*dimmed))),
                                       fronts.findColour (VEX::panelBackgroundColourId));
    EXPECT_GE (marked.shape, minimumShapeDifference) << "a muted speaker is marked, a dimmed one is not";
    const auto readings = measureByTakingAway (fronts, {{"muted", indicator, muted, area (*muted),
                                                         [muted]
                                                         {
                                                             takeAwayColour (*muted, VEX::roomOutputOffColourId);
                                                             takeAwayColour (*muted, juce::TextButton::textColourOffId);
                                                         }},
                                                        {"dimmed", indicator, dimmed, area (*dimmed), [dimmed] {
                                                             takeAwayColour (*dimmed, VEX::roomOutputOffColourId);
                                                         }}});
    ASSERT_EQ (readings.size(), 2u);
    EXPECT_GT (readings[0].pixels, readings[1].pixels) << "a muted speaker is a ring and a mark, a dimmed one a ring";
    EXPECT_GT (readings[1].pixels, 0);

    // The soloed speaker, the one that plays, stands apart from the dimmed one by more than hue:
    // it covers far more of its place than the dimmed one's ring.
    auto* soloed = fronts.buttons[2].get();
    const auto soloReading =
        measureByTakingAway (fronts, {{"soloed", indicator, soloed, area (*soloed),
                                       [soloed] { takeAwayColour (*soloed, juce::TextButton::buttonOnColourId); }}});
    ASSERT_EQ (soloReading.size(), 1u);
    EXPECT_GT (soloReading[0].pixels, 2 * readings[1].pixels) << "a soloed speaker is a ring around a disc";

    // Every valid profile of the profiles page, active against not: by the mark the active one
    // carries, not by its shade alone.
    auto profiles = createPage ("profiles");
    const auto pairs = profileStatesOf (*profiles, "profiles");
    EXPECT_FALSE (pairs.empty());

    for (const auto& pair : pairs)
        EXPECT_TRUE (pair.passes()) << pair.element << ": " << hex (pair.foreground) << " against "
                                    << hex (pair.background) << ", shape " << pair.shape;
}

/** In the mixer window as composed, every fader reads the right way: the part of its track below
    the thumb (the level) stands out from the strip at 3:1 and more than the part above it, and
    the thumb stands out at 3:1, in both themes. */
TEST_P (ReadabilityTest, FadersReadTheRightWay)
{
    test::ScopedTheme theme (GetParam());
    int faders = 0;

    ComposedWindows::visitMixerWindow (
        [&] (juce::Component& window, const juce::String&)
        {
            for (auto* fader : fadersOf (window))
            {
                const auto reading = readFader (window, *fader);
                SCOPED_TRACE (describe (*fader) + " level " + hex (reading.levelColour) + " track " +
                              hex (reading.trackColour) + " thumb " + hex (reading.thumbColour) + " strip " +
                              hex (reading.strip));
                ++faders;
                EXPECT_GE (reading.thumb, indicator);

                if (reading.level > 0.0)
                {
                    EXPECT_GE (reading.level, indicator);
                    EXPECT_GT (reading.level, reading.track);
                }
            }
        });

    EXPECT_GT (faders, 5);
}

/** A knob's range captions are drawn tall enough to be read, or left out. */
TEST_P (ReadabilityTest, KnobCaptionsAreTallEnoughOrLeftOut)
{
    test::ScopedTheme theme (GetParam());
    int knobs = 0;

    ComposedWindows::visitAll (
        [&] (juce::Component& window, const juce::String& name)
        {
            for (const auto& [element, height] : captionHeightsOf (window, name))
            {
                ++knobs;
                EXPECT_GE (height, minimumCaptionHeight) << element;
            }
        });

    EXPECT_GE (knobs, 3) << "the speaker volume on each page of the main window";
}

/** The metering window's scale numbers keep apart at every meter height down to the window's
    opening size. */
TEST (MeterScaleNumbers, NeverTouch)
{
    test::ScopedTheme theme (VEX::ThemeId::dark);

    for (const auto height : {260, 400, 700})
    {
        SCOPED_TRACE (height);
        ExtendedMeterComponent meter (shared::MeterDescription ("L"), 0, true);
        meter.setSize (100, height);
        const auto& positions = meter.getMarkPositions();
        // The scale's font, as the meter sizes it: 2.5 % of its height, 14 to 28 pixels.
        const auto textHeight = juce::jlimit (14, 28, (int) std::ceil (0.025f * (float) height));
        const auto shown = ExtendedMeterComponent::getShownScaleMarks (positions, textHeight);
        ASSERT_GE (shown.size(), 2u);
        EXPECT_EQ (shown.front(), 0u) << "0 dB";
        EXPECT_EQ (shown.back(), positions.size() - 1) << "silence";

        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_GE (positions[shown[i]] - positions[shown[i - 1]], textHeight + 2);
    }
}

// The settings pages at the window's opening size, the order of text, the setup tab -----------

/** How the longest item of a drop-down shows in its box: the height of its ink against the font's
    (one line spans at most the font's height, a wrapped one two lines) and its width against the
    width the text takes on one line, unsqueezed. */
struct ItemFit
{
    juce::String item;
    int inkHeight = 0, inkWidth = 0;
    float fontHeight = 0.0f, naturalWidth = 0.0f;

    bool fits() const
    {
        return inkHeight > 0 && (float) inkHeight <= fontHeight && (float) inkWidth >= 0.9f * naturalWidth;
    }
};

/** Shows the widest item of `box`, pictures it with and without its text, and puts the box back. */
ItemFit readLongestItem (juce::Component& page, juce::ComboBox& box)
{
    ItemFit fit;
    const auto font = box.getLookAndFeel().getComboBoxFont (box);
    int widest = -1;

    for (int i = 0; i < box.getNumItems(); ++i)
    {
        if (const auto width = font.getStringWidthFloat (box.getItemText (i)); width > fit.naturalWidth)
        {
            fit.naturalWidth = width;
            widest = i;
        }
    }

    if (widest < 0)
        return fit;

    fit.item = box.getItemText (widest);
    fit.fontHeight = font.getHeight();
    const auto selected = box.getSelectedItemIndex();
    box.setSelectedItemIndex (widest, juce::dontSendNotification);
    const test::PixelProbe with (pictureOf (page, box, box.getLocalBounds()));
    const bool specified = box.isColourSpecified (juce::ComboBox::textColourId);
    const auto colour = box.findColour (juce::ComboBox::textColourId);
    takeAwayColour (box, juce::ComboBox::textColourId);
    const test::PixelProbe without (pictureOf (page, box, box.getLocalBounds()));

    if (specified)
        box.setColour (juce::ComboBox::textColourId, colour);
    else
        box.removeColour (juce::ComboBox::textColourId);

    box.setSelectedItemIndex (selected, juce::dontSendNotification);
    const auto ink = inkBetween (with, without);

    if (ink.empty())
        return fit;

    auto left = ink.front().x, right = left, top = ink.front().y, bottom = top;

    for (const auto& pixel : ink)
    {
        left = juce::jmin (left, pixel.x);
        right = juce::jmax (right, pixel.x);
        top = juce::jmin (top, pixel.y);
        bottom = juce::jmax (bottom, pixel.y);
    }

    fit.inkWidth = right - left + 1;
    fit.inkHeight = bottom - top + 1;
    return fit;
}

/** At the main window's opening size, every drop-down of every settings page shows its longest
    item on one line, whole. */
TEST_P (ReadabilityTest, EverySettingsDropDownHoldsItsLongestItemOnOneLine)
{
    test::ScopedTheme theme (GetParam());
    juce::String report ("drop-down | longest item | ink height | font height | ink width | width on one line\n");
    int boxes = 0;

    ComposedWindows::visitSystemPagesAtOpeningSize (
        [&] (juce::Component& page, const juce::String& name)
        {
            test::TestArtefacts::writePng (page.createComponentSnapshot (page.getLocalBounds(), true, scale),
                                           "readability-" + name.replace (",", "").replace (" ", "-").toLowerCase() +
                                               "-opening-size-" + test::ScopedTheme::getName (GetParam()));

            for (auto* box : findAll<juce::ComboBox> (page))
            {
                const auto fit = readLongestItem (page, *box);

                if (fit.item.isEmpty())
                    continue;

                ++boxes;
                const auto element = name + ": longest item of drop-down " + describe (*box) + " in its box " +
                                     juce::String (box->getWidth()) + " x " + juce::String (box->getHeight());
                EXPECT_TRUE (fit.fits()) << element << ": \"" << fit.item << "\" ink " << fit.inkWidth << " x "
                                         << fit.inkHeight << ", on one line " << fit.naturalWidth << " x "
                                         << fit.fontHeight;
                report << element << " | " << fit.item << " | " << fit.inkHeight << " | "
                       << juce::String (fit.fontHeight, 1) << " | " << fit.inkWidth << " | "
                       << juce::String (fit.naturalWidth, 1) << "\n";
            }
        });

    EXPECT_GE (boxes, 5) << "MODE, HP1 and HP2 on GENERAL, TYPE and TARGET on RENDERER";
    const auto folder = test::TestArtefacts::getFolder();
    folder.createDirectory();
    folder.getChildFile ("settings-drop-downs-" + test::ScopedTheme::getName (GetParam()) + ".txt")
        .replaceWithText (report);
}

template <typename Type> bool hasAncestor (juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<Type*> (parent) != nullptr)
            return true;

    return false;
}

/** A label that names a control lying to its right in its row: a drop-down, a knob, an editor, a
    switch or a radio button. */
bool captionsARow (juce::Component& page, juce::Label& label)
{
    const auto area = page.getLocalArea (&label, label.getLocalBounds());
    const std::function<bool (juce::Component&)> search = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (!child->isVisible() || child == &label)
                continue;

            const bool control =
                dynamic_cast<juce::ComboBox*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr ||
                dynamic_cast<juce::TextEditor*> (child) != nullptr ||
                dynamic_cast<juce::TextButton*> (child) != nullptr || dynamic_cast<RadioButton*> (child) != nullptr;

            if (control)
            {
                const auto bounds = page.getLocalArea (child, child->getLocalBounds());

                if (bounds.getX() >= area.getRight() - 2 && bounds.getX() - area.getRight() < 400 &&
                    area.getY() <= bounds.getCentreY() && bounds.getCentreY() <= area.getBottom())
                    return true;
            }
            else if (search (*child))
            {
                return true;
            }
        }

        return false;
    };
    return search (page);
}

/** The texts of a page by their part in its order: titles that head a section (a group's title, a
    settings page's, a mix's name), row captions that name the control beside them (and a mix's
    type under its name), values that a drop-down shows. Each is taken away for good. */
struct TextRoles
{
    std::vector<Element> titles, captions, values;
};

TextRoles textRolesOf (juce::Component& page, const juce::String& pageName)
{
    TextRoles roles;
    // The mixer's strips are rows of controls under their names, which head them: there only the
    // mixes' texts have parts in the order.
    const bool byRows = !pageName.contains ("mixer");

    for (auto* group : findAll<juce::GroupComponent> (page))
        if (group->getText().isNotEmpty())
            roles.titles.push_back ({pageName + ": title \"" + group->getText() + "\"", text, group,
                                     group->getLocalBounds().withHeight (juce::jmin (group->getHeight(), 40)),
                                     [group] { group->setText ({}); }});

    std::set<const juce::Label*> mixTitles, mixCaptions;

    for (auto* mix : findAll<MixContentComponent> (page))
    {
        mixTitles.insert (&mix->getMixLabel());
        mixCaptions.insert (&mix->getTypeLabel());
        mixCaptions.insert (&mix->getVolumeLabel());
    }

    for (auto* header : findAll<MixHeaderComponent> (page))
        mixTitles.insert (&header->getNameLabel());

    for (auto* label : findAll<juce::Label> (page))
    {
        if (label->getText().isEmpty() || label->findColour (juce::Label::textColourId).isTransparent() ||
            hasAncestor<juce::ComboBox> (*label) || hasAncestor<juce::Slider> (*label) ||
            hasAncestor<juce::TextEditor> (*label) || hasAncestor<ProfileComponent> (*label))
            continue;

        const Element element{pageName + ": label " + describe (*label), text, label, label->getLocalBounds(),
                              [label] { takeAwayColour (*label, juce::Label::textColourId); }};

        if (mixTitles.count (label) > 0 || (int) label->getProperties().getWithDefault ("style", 0) == 6)
            roles.titles.push_back (element);
        else if (mixCaptions.count (label) > 0 || (byRows && captionsARow (page, *label)))
            roles.captions.push_back (element);
    }

    for (auto* box : findAll<juce::ComboBox> (page))
        if (box->isEnabled() && box->getText().isNotEmpty())
            roles.values.push_back ({pageName + ": value of drop-down " + describe (*box), text, box,
                                     box->getLocalBounds(),
                                     [box] { takeAwayColour (*box, juce::ComboBox::textColourId); }});

    return roles;
}

/** A text's tone, its strongest ink against what lies beneath it (what its fullest strokes show),
    beside the reading of its strokes. */
struct TextTone
{
    Reading strokes;
    double tone = 0.0;
};

std::vector<TextTone> tonesOf (juce::Component& page, const std::vector<Element>& elements)
{
    std::vector<TextTone> tones;

    for (const auto& element : elements)
    {
        const test::PixelProbe with (pictureOf (page, *element.component, element.area));
        element.takeAway();
        element.component->repaint();
        const test::PixelProbe without (pictureOf (page, *element.component, element.area));
        const auto ink = inkBetween (with, without);

        if (ink.empty())
            continue;

        TextTone read;
        const auto strokes = readStrokes (ink);
        read.strokes = {element.name,       text, strokes.ink, strokes.beneath, strokes.ratio, (int) ink.size(),
                        strokes.glyphHeight};

        for (const auto& pixel : ink)
            read.tone = juce::jmax (read.tone, pixel.ratio);

        tones.push_back (read);
    }

    return tones;
}

/** The order of text of one page, as lines of the table: its weakest title and its weakest value
    each a tone above its strongest row caption, and each row caption read by its strokes. */
std::vector<Reading> textOrderOf (juce::Component& page, const juce::String& pageName)
{
    // A tone apart: the row captions' grey aims at 9:1, titles and values at 11:1 and more.
    constexpr double toneApart = 1.2;
    std::vector<Reading> readings;
    const auto roles = textRolesOf (page, pageName);
    const auto titles = tonesOf (page, roles.titles), captions = tonesOf (page, roles.captions),
               values = tonesOf (page, roles.values);

    for (const auto& caption : captions)
    {
        readings.push_back (caption.strokes);
        readings.back().element << " (row caption)";
    }

    if (captions.empty())
        return readings;

    const auto strongestCaption = *std::max_element (captions.begin(), captions.end(),
                                                     [] (const auto& a, const auto& b) { return a.tone < b.tone; });

    for (const auto* kind : {&titles, &values})
    {
        if (kind->empty())
            continue;

        const auto weakest = *std::min_element (kind->begin(), kind->end(),
                                                [] (const auto& a, const auto& b) { return a.tone < b.tone; });
        Reading order{pageName + ": text order: " + weakest.strokes.element.fromFirstOccurrenceOf (": ", false, false) +
                          " (" + juce::String (weakest.tone, 2) + ":1) a tone above " +
                          strongestCaption.strokes.element.fromFirstOccurrenceOf (": ", false, false) + " (" +
                          juce::String (strongestCaption.tone, 2) + ":1)",
                      toneApart,
                      weakest.strokes.foreground,
                      strongestCaption.strokes.foreground,
                      weakest.tone / strongestCaption.tone,
                      1};
        readings.push_back (order);
    }

    return readings;
}

/** The renderer page at the opening size: its rows at one pitch, the typed address as tall as the
    drop-downs' texts, the connection state read clearly: its colour at 7:1, its strokes at 4.5:1. */
TEST_P (ReadabilityTest, RendererPageKeepsOnePitchAndReadsClearly)
{
    test::ScopedTheme theme (GetParam());
    int pages = 0;

    ComposedWindows::visitSystemPagesAtOpeningSize (
        [&] (juce::Component& page, const juce::String& name)
        {
            auto* renderer = dynamic_cast<RendererTabComponent*> (&page);

            if (renderer == nullptr)
                return;

            ++pages;
            ASSERT_NE (renderer->targetLabel, nullptr);
            ASSERT_NE (renderer->customAddressEditor, nullptr);
            const auto firstPitch = renderer->targetLabel->getY() - renderer->typeLabel.getY();
            EXPECT_EQ (renderer->customAddressLabel->getY() - renderer->targetLabel->getY(), firstPitch)
                << "TYPE to TARGET " << firstPitch;

            auto* address = renderer->customAddressEditor.get();
            auto& type = renderer->typeCombo;
            const auto readings = measureByTakingAway (
                page, {{name + ": text of drop-down TYPE", text, &type, type.getLocalBounds(),
                        [&type] { takeAwayColour (type, juce::ComboBox::textColourId); }},
                       {name + ": typed address", text, address, address->getLocalBounds(),
                        [address] { address->applyColourToAllText (juce::Colours::transparentBlack); }}});
            ASSERT_EQ (readings.size(), 2u);

            for (const auto& reading : readings)
                EXPECT_TRUE (reading.passes()) << reading.element << ": " << hex (reading.foreground) << " on "
                                               << hex (reading.background) << " " << reading.ratio;

            EXPECT_NEAR (readings[1].glyphHeight, readings[0].glyphHeight, 1)
                << "the address's digits against the drop-down's capitals";

            // The state is read at a glance: its colour well above what text needs, its strokes
            // at 4.5:1.
            const auto state =
                tonesOf (page, {{name + ": connection state", text, &renderer->connectionState,
                                 renderer->connectionState.getLocalBounds(), [renderer] {
                                     takeAwayColour (renderer->connectionState, juce::Label::textColourId);
                                 }}});
            ASSERT_EQ (state.size(), 1u);
            EXPECT_GE (state[0].tone, 7.0) << state[0].strokes.element;
            EXPECT_TRUE (state[0].strokes.passes()) << state[0].strokes.element << ": " << state[0].strokes.ratio;
        });

    EXPECT_EQ (pages, 1);
}

/** One order of text on every page, in both themes: titles and values in the strongest tone, row
    captions a tone below them that still reads at 4.5:1 by its strokes. */
TEST_P (ReadabilityTest, TitlesRowCaptionsAndValuesKeepOneOrder)
{
    test::ScopedTheme theme (GetParam());
    juce::String report ("element | foreground | background | ratio | threshold\n");
    std::set<juce::String> pages;
    int orders = 0;

    const auto check = [&] (juce::Component& page, const juce::String& name)
    {
        for (const auto& reading : textOrderOf (page, name))
        {
            EXPECT_TRUE (reading.passes())
                << reading.element << ": " << hex (reading.foreground) << " against " << hex (reading.background) << " "
                << reading.ratio << " (" << reading.threshold << ")";
            report << reading.element << " | " << hex (reading.foreground) << " | " << hex (reading.background) << " | "
                   << juce::String (reading.ratio, 2) << " | " << juce::String (reading.threshold, 1) << "\n";

            if (reading.element.contains ("text order"))
            {
                ++orders;
                pages.insert (name);
            }
        }
    };

    ComposedWindows::visitMainWindow (
        [&] (juce::Component& window, const juce::String& name)
        {
            if (!name.contains ("SYSTEM"))
                check (window, name);
        });
    ComposedWindows::visitSystemPagesAtOpeningSize (
        [&] (juce::Component& page, const juce::String& name)
        {
            if (name.endsWith ("GENERAL") || name.endsWith ("RENDERER"))
                check (page, name);
        });
    ComposedWindows::visitMixerWindow (check);

    EXPECT_GE (pages.size(), 5u) << "SPEAKERS, SETUP, the GENERAL and RENDERER settings and the mixer";
    EXPECT_GE (orders, 7);
    const auto folder = test::TestArtefacts::getFolder();
    folder.createDirectory();
    folder.getChildFile ("text-order-" + test::ScopedTheme::getName (GetParam()) + ".txt").replaceWithText (report);
}

/** The SETUP page's speaker tab, for an output of each speaker group: the tab that is on shows the
    shade of the band it opens (the EQ editor's header), and its caption reads on it by its
    strokes. */
TEST_P (ReadabilityTest, SetupTabSharesItsBandsShade)
{
    test::ScopedTheme theme (GetParam());
    int groups = 0;

    ComposedWindows::visitMainWindow (
        [&] (juce::Component& window, const juce::String& name)
        {
            auto* main = dynamic_cast<MainComponent*> (&window);

            if (main == nullptr || !name.contains ("SETUP"))
                return;

            auto& setup = main->getContentPanel().getSetupPanel();
            auto& tab = setup.getSpeakerTab();
            auto& eq = setup.getSpeakerSetup().getEqPanel();
            std::set<int> seen;

            for (auto* button : findAll<RoomOutputButton> (window))
            {
                const auto group = (int) button->getGroupId();

                if (!seen.insert (group).second || !button->onClick)
                    continue;

                ++groups;
                button->onClick();
                const auto where = name + ", " + button->getButtonText() + ": ";
                const auto tabFill = commonestColour (test::PixelProbe (pictureOf (window, tab, tab.getLocalBounds())));
                const auto bandFill = commonestColour (test::PixelProbe (pictureOf (window, eq, eq.getHeaderArea())));
                EXPECT_LE (test::PixelProbe::contrastRatio (tabFill, bandFill), 1.05)
                    << where << "tab " << hex (tabFill) << " against its band " << hex (bandFill);

                const bool specified = tab.isColourSpecified (juce::TextButton::textColourOnId);
                const auto caption = tab.findColour (juce::TextButton::textColourOnId);
                const auto reading = measureByTakingAway (
                    window, {{where + "caption of the speaker tab", text, &tab, tab.getLocalBounds(),
                              [&tab] { takeAwayColour (tab, juce::TextButton::textColourOnId); }}});
                ASSERT_EQ (reading.size(), 1u);
                EXPECT_TRUE (reading[0].passes()) << reading[0].element << ": " << hex (reading[0].foreground) << " on "
                                                  << hex (reading[0].background) << " " << reading[0].ratio;

                if (specified)
                    tab.setColour (juce::TextButton::textColourOnId, caption);
                else
                    tab.removeColour (juce::TextButton::textColourOnId);
            }
        });

    EXPECT_GE (groups, 4) << "the fronts, sides, heights and subs of the flagship's room";
}

INSTANTIATE_TEST_SUITE_P (Themes, ReadabilityTest, ::testing::Values (VEX::ThemeId::dark, VEX::ThemeId::light),
                          [] (const ::testing::TestParamInfo<VEX::ThemeId>& theme)
                          { return test::ScopedTheme::getName (theme.param).toStdString(); });
} // namespace
} // namespace corvane::gallery
