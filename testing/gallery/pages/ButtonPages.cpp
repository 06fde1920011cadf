// Text buttons of every style in every state, label styles and the group box.

#include "GalleryGrid.h"
#include "GalleryPage.h"

namespace corvane::gallery
{
namespace
{
// One cell state of the button grid: the toggle state, the enabled flag and the mouse state a
// button is put into, with the name that ends its caption.
struct ButtonState
{
    const char* name;
    bool on;
    bool enabled;
    juce::Button::ButtonState state;
};

// Each of on and off crossed with normal, disabled, over and down makes eight states. The grid
// gets one column per entry, so adding a state widens every row.
const ButtonState buttonStates[] = {
    {"off", false, true, juce::Button::buttonNormal},    {"off disabled", false, false, juce::Button::buttonNormal},
    {"off over", false, true, juce::Button::buttonOver}, {"off down", false, true, juce::Button::buttonDown},
    {"on", true, true, juce::Button::buttonNormal},      {"on disabled", true, false, juce::Button::buttonNormal},
    {"on over", true, true, juce::Button::buttonOver},   {"on down", true, true, juce::Button::buttonDown},
};

std::unique_ptr<juce::Component> createButtonPage()
{
    // Eight columns of 104 x 64 cells. With the seven styles below, that makes seven rows and 56
    // buttons, one row per style.
    auto grid = std::make_unique<GalleryGrid> ((int) std::size (buttonStates), 104, 64);

    // Style 6 is not in this list, so it gets no row.
    for (const int style : {0, 1, 2, 3, 4, 5, 7})
    {
        for (const auto& state : buttonStates)
        {
            // Styles 3 and up get the one-letter caption "M". Styles 0 to 2 keep the full "MUTE".
            const bool round = style >= 3;
            auto button = std::make_unique<juce::TextButton> (round ? "M" : "MUTE");
            button->getProperties().set ("style", style);
            button->setToggleState (state.on, juce::dontSendNotification);
            button->setEnabled (state.enabled);

            // Only style 0 is drawn with connected left and bottom edges.
            if (style == 0)
                button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);

            // Over and down are set once the button is shown: showing it resets the state to the
            // real mouse's.
            grid->add (std::move (button), "style " + juce::String (style) + " " + state.name).setState (state.state);
        }
    }

    return grid;
}

// Three columns of 240 x 90. The six label styles and the group box fill seven cells: two full
// rows, plus a third holding only the group box.
std::unique_ptr<juce::Component> createLabelPage()
{
    auto grid = std::make_unique<GalleryGrid> (3, 240, 90);

    for (int style = 1; style <= 6; ++style)
    {
        auto label = std::make_unique<juce::Label> ("label", "LABEL " + juce::String (style));
        label->getProperties().set ("style", style);
        label->setJustificationType (juce::Justification::centred);
        grid->add (std::move (label), "label style " + juce::String (style));
    }

    auto group = std::make_unique<juce::GroupComponent> ("group", "GROUP BOX");
    grid->add (std::move (group), "group box");
    return grid;
}

const GalleryPageRegistration buttons ("buttons", createButtonPage);
const GalleryPageRegistration labels ("labels-and-group", createLabelPage);
} // namespace
} // namespace corvane::gallery
