/*
 * Builds the right-hand monitoring column: a volume knob, three group eyes with captions, a logo
 * and four round buttons, colours them by theme and stacks them in rows. The default constructor
 * creates every control and runs lookAndFeelChanged once. Binding comes afterwards through
 * setOutputs and setMasterInput, and either can be called again to rebind to another device's
 * nodes. lookAndFeelChanged derives every colour from the section's face colour. resized shares
 * the height left after padding among fixed-size rows, top to bottom.
 */
#include "MonitoringComponent.h"

#include "MonitoringButtonStyle.h"
#include "StripColourSchemes.h"
#include "lookandfeel/BinaryData.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "model/InputGroupId.h"
#include "model/ValueTreeHelpers.h"
#include "widgets/MissingParameterLock.h"
#include "widgets/SvgDrawable.h"

namespace
{
namespace IDs = shared::IDs;
using shared::ValueTreeHelpers::findParam;

// Grey of the captions, and of the logo and shown eyes in the light theme; it is always passed
// through readableOn before use.
const juce::Colour captionGrey{0xFF757575};
// The logo colour wanted in the dark theme, before it is shaded against the section face.
const juce::Colour darkLogo{0xFFFFFFFF};
constexpr float iconScale = 0.65f;

// Reads exactly `size` bytes, so the resource needs no terminating null.
juce::String resourceText (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

/** Binds a button, or leaves it unbound and disabled when its node is missing: a stale binding
    would keep writing into the previous device's tree. */
void bindButton (ParameterTextButton& button, const juce::ValueTree& param,
                 std::shared_ptr<shared::ValueModelService> service, const juce::String& text)
{
    // The binding is replaced even when `param` is invalid, which drops any previous binding;
    // `text` is given for both caption arguments.
    button.setParameter (param, std::move (service), text, text);
    MissingParameterLock::setEnabled (button, param.isValid());
}
} // namespace

MonitoringComponent::MonitoringComponent()
{
    speakerVolume.setTitle ("Master Volume");
    speakerVolume.getProperties().set ("style", 2);
    addAndMakeVisible (speakerVolume);

    const auto eyeSvg = resourceText (BinaryData::EyeIcon_svg, BinaryData::EyeIcon_svgSize);
    // The three eyes share one SVG and start with fixed colours. The constructor's closing call to
    // lookAndFeelChanged replaces those colours by theme. The lambda holds `eyeSvg` by reference,
    // which is valid only while the constructor runs.
    auto makeEye = [&eyeSvg]
    {
        return std::make_unique<ExtendedDrawableButton> (juce::String(), juce::DrawableButton::ImageFitted, eyeSvg,
                                                         juce::Colour (0xFFF1F1F1), juce::Colour (0xFF141414),
                                                         juce::Colour (0xFF262626), juce::Colour (0xFF000000));
    };
    // The eyes live on the heap, so their addresses stay fixed for the onClick lambdas that
    // setUpEye stores.
    micEye = makeEye();
    optEye = makeEye();
    dawEye = makeEye();
    setUpEye (*micEye, "Mic Channel Visibility", shared::mixer::MIC);
    setUpEye (*optEye, "Optical Channel Visibility", shared::mixer::OPT);
    setUpEye (*dawEye, "DAW Channel Visibility", shared::mixer::DAW);

    setUpButton (muteButton, "Mute");
    setUpButton (dimButton, "Dim");
    polarityButton.setIcon (resourceText (BinaryData::PolarityIcon_svg, BinaryData::PolarityIcon_svgSize),
                            juce::Colour (0xFFFFFFFF), iconScale);
    setUpButton (polarityButton, "Polarity");
    monoButton.setIcon (resourceText (BinaryData::MonoIcon_svg, BinaryData::MonoIcon_svgSize),
                        juce::Colour (0xFFFFFFFF), iconScale);
    setUpButton (monoButton, "Mono");

    setTitle ("Monitor Controls");
    setFocusContainerType (FocusContainerType::focusContainer);

    // The group captions sit centred above their eyes; resized gives each caption the part of the
    // eye row that the icon does not take.
    for (auto* label : {&micLabel, &optLabel, &dawLabel})
        setUpLabel (*label, 0.05f, juce::Justification::centred);

    // Bottom-justified, so the caption rests on the knob row that resized places directly below
    // it.
    setUpLabel (volumeLabel, 0.1f, juce::Justification::centredBottom);

    // The logo is parsed once and then recoloured in place. logoColour starts as white and always
    // records the colour that the drawable holds now.
    logo = SvgDrawable::parse (resourceText (BinaryData::Vexa_svg, BinaryData::Vexa_svgSize));
    // Run here so that every control has its theme colours before it is first shown; theme
    // switches run it again.
    lookAndFeelChanged();
}

MonitoringComponent::MonitoringComponent (const juce::ValueTree& outputs,
                                          std::shared_ptr<shared::ValueModelService> service)
    : MonitoringComponent()
{
    // Binding happens only after the delegated constructor has created and coloured every control.
    setOutputs (outputs, std::move (service));
}

MonitoringComponent::~MonitoringComponent() = default;

void MonitoringComponent::setUpEye (ExtendedDrawableButton& eye, const juce::String& title, int groupIndex)
{
    eye.setTitle (title);
    eye.setClickingTogglesState (true);
    // Each eye starts as shown, and dontSendNotification keeps the constructor from firing the
    // callback.
    eye.setToggleState (true, juce::dontSendNotification);
    eye.getProperties().set ("style", 2);
    // With clicking toggling the state, JUCE flips the state before onClick runs, so the callback
    // receives the new visibility.
    eye.onClick = [this, &eye, groupIndex]
    {
        if (onGroupVisibilityChanged)
            onGroupVisibilityChanged (groupIndex, eye.getToggleState());
    };
    addAndMakeVisible (eye);
}

void MonitoringComponent::setUpButton (juce::TextButton& button, const juce::String& title)
{
    button.setTitle (title);
    button.getProperties().set ("style", 2);
    applyButtonColours (button);
    addAndMakeVisible (button);
}

void MonitoringComponent::setUpLabel (juce::Label& label, float kerning, juce::Justification justification)
{
    label.setFont (juce::Font (18.0f).withTypefaceStyle ("SemiBold").withExtraKerningFactor (kerning));
    label.setJustificationType (justification);
    // Screen readers skip the captions; the eyes' titles name the groups.
    label.setAccessible (false);
    addAndMakeVisible (label);
}

void MonitoringComponent::applyButtonColours (juce::TextButton& button)
{
    const bool light = StripColourSchemes::isLightTheme();
    const juce::Colour on (light ? 0xFF343434u : 0xFFEAEAEAu);
    button.setColour (juce::TextButton::buttonOnColourId, on);
    button.setColour (juce::TextButton::textColourOnId,
                      ColourContrast::readableOn (juce::Colour (light ? 0xFFF0F0F0u : 0xFF4D4D4Cu), on, 12.0));
    // This must come after the on fill is set, because applyOffStyle tests both fills against the
    // section face to decide whether to draw a ring.
    MonitoringButtonStyle::applyOffStyle (button, findColour (VEX::mixHeaderBackgroundColourId));
}

void MonitoringComponent::setOutputs (const juce::ValueTree& outputs,
                                      std::shared_ptr<shared::ValueModelService> service)
{
    // When `outputs` has no `Channel` child, `master` is an invalid tree.
    const auto master = outputs.getChildWithName (IDs::Channel);
    const auto volume = findParam (master, IDs::volume);

    // The knob is rebound before the validity check, so a missing volume also drops its old
    // binding.
    speakerVolume.setParameter (volume, service, nullptr);

    if (!volume.isValid())
        MissingParameterLock::setEnabled (speakerVolume, false);

    bindButton (dimButton, findParam (master, IDs::dim), service, "DIM");
    bindButton (muteButton, findParam (master, IDs::mute), service, "M");
}

void MonitoringComponent::setMasterInput (const juce::ValueTree& masterInput,
                                          std::shared_ptr<shared::ValueModelService> service)
{
    // Bound with empty text, and the captions are then set empty again, so only the icons show.
    bindButton (polarityButton, findParam (masterInput, IDs::polarity), service, {});
    bindButton (monoButton, findParam (masterInput, IDs::mono), service, {});
    polarityButton.setButtonText ({});
    monoButton.setButtonText ({});
}

void MonitoringComponent::lookAndFeelChanged()
{
    const bool light = StripColourSchemes::isLightTheme();
    // The light theme's grey is too faint for the logo on the section's pale background: it is
    // shaded as the captions are until it reads.
    const auto wanted = ColourContrast::readableOn (light ? captionGrey : darkLogo,
                                                    findColour (VEX::mixHeaderBackgroundColourId), 12.0);

    // logoColour is updated only when the replacement succeeds, so the next theme switch searches
    // for the colour the drawable really holds.
    if (logo != nullptr && logo->replaceColour (logoColour, wanted))
        logoColour = wanted;

    speakerVolume.setColour (juce::Slider::backgroundColourId,
                             light ? juce::Colour (0xFFFFFFFF)
                                   : getLookAndFeel().findColour (juce::Slider::backgroundColourId));

    // A hidden group's eye is the control that brings its strips back: it is drawn in the grey
    // halfway, by contrast, between the section and a shown eye, so that it stands out from both
    // (the themes' own greys for it are lost on the section).
    const auto face = findColour (VEX::mixHeaderBackgroundColourId);
    const auto shownEye = light ? ColourContrast::readableOn (captionGrey, face, 12.0) : juce::Colour (0xFFF7F7F7);
    const auto hiddenEye = ColourContrast::greyBetween (face, shownEye);

    for (auto* eye : {micEye.get(), optEye.get(), dawEye.get()})
        if (eye != nullptr)
        {
            if (light)
                eye->setIconColours (hiddenEye, juce::Colour (0xFFFFFFFF), shownEye, juce::Colour (0xFFFFFFFF));
            else
                eye->setIconColours (hiddenEye, juce::Colour (0xFF141414), shownEye, juce::Colour (0xFF141414));
        }

    // The colour schemes read the default look-and-feel, so every button has to be recoloured
    // after a theme switch.
    for (auto* button : std::initializer_list<juce::TextButton*>{&muteButton, &dimButton, &polarityButton, &monoButton})
        applyButtonColours (*button);

    // The captions' grey is too faint on either background: it is shaded until it reads.
    const auto caption = ColourContrast::readableOn (captionGrey, findColour (VEX::mixHeaderBackgroundColourId), 12.0);

    for (auto* label : {&micLabel, &optLabel, &dawLabel, &volumeLabel})
        label->setColour (juce::Label::textColourId, caption);

    repaint();
}

void MonitoringComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VEX::mixHeaderBackgroundColourId));

    // The logo is skipped when resized left its band 24 px tall or less, which makes the inset
    // area empty.
    if (logo != nullptr && !logoArea.isEmpty())
        logo->drawWithin (g, logoArea, juce::RectanglePlacement::centred, 1.0f);
}

void MonitoringComponent::resized()
{
    const auto bounds = getLocalBounds();
    // Padding is 5% of the width on each side and 11% of the height at the top and bottom.
    const int px = proportionOfWidth (0.05f), py = proportionOfHeight (0.11f);
    const int x = bounds.getX() + px;
    const int width = juce::jmax (0, bounds.getWidth() - 2 * px);
    int top = bounds.getY() + py;
    int left = juce::jmax (0, bounds.getHeight() - 2 * py);

    // Each row takes what it wants of the height still left, top to bottom, so that the rows at
    // the bottom shrink first.
    auto take = [&top, &left] (int wanted)
    {
        const int rowTop = top, height = juce::jmin (wanted, left);
        top += height;
        left -= height;
        return std::pair<int, int> (rowTop, height);
    };

    // The rows total 75+100+58+30+215+36+45 = 559, which is fullInnerHeight. For example, a 600 px
    // tall component has py 66, leaving 468: the eyes take 75, the gap 100, the logo 58 and the
    // caption 30. The knob then gets 205, and the last gap and the buttons get 0.
    const auto [eyeTop, eyeRow] = take (75);
    // The icon is at most 50 tall and sits at the bottom of its row; the caption takes the 25 px
    // above it when the row is full.
    const int eyeHeight = juce::jmin (50, eyeRow);
    // Three 50 px columns at a 74 px step span 148 + 50 = 198 px, centred in the padded width.
    const int x0 = x + (width - 198) / 2;
    const std::pair<ExtendedDrawableButton*, juce::Label*> columns[] = {
        {micEye.get(), &micLabel}, {optEye.get(), &optLabel}, {dawEye.get(), &dawLabel}};

    for (int i = 0; i < 3; ++i)
    {
        const int columnX = x0 + 74 * i;
        columns[i].second->setBounds (columnX, eyeTop, 50, eyeRow - eyeHeight);
        columns[i].first->setBounds (columnX, eyeTop + eyeRow - eyeHeight, 50, eyeHeight);
    }

    // An empty 100 px gap between the eyes and the logo.
    take (100);
    const auto [logoTop, logoBand] = take (58);
    // The logo is inset 10 px on each side and 12 px top and bottom, which leaves 34 px of height
    // in a full band.
    logoArea = juce::Rectangle<int> (x + 10, logoTop + 12, juce::jmax (0, width - 20), juce::jmax (0, logoBand - 24))
                   .toFloat();

    const auto [labelTop, labelBand] = take (30);
    volumeLabel.setBounds (x, labelTop, width, labelBand);

    const auto [knobTop, knobBand] = take (215);
    // The knob is always 215 px square and centred on its band. A 205 px band puts its top 5 px
    // above the band, so it overhangs evenly at the top and bottom.
    speakerVolume.setBounds (x + (width - 215) / 2, knobTop - (215 - knobBand) / 2, 215, 215);

    take (36);
    const auto [buttonTop, buttonRow] = take (45);
    // Four 45 px buttons at a 60 px step span 3 × 60 + 45 = 225 px, centred.
    const int buttonsX = x + (width - 225) / 2;
    juce::TextButton* buttons[] = {&muteButton, &dimButton, &polarityButton, &monoButton};

    for (int i = 0; i < 4; ++i)
        buttons[i]->setBounds (buttonsX + 60 * i, buttonTop, 45, buttonRow);
}
