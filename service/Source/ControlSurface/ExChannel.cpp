/*
 * Shared setup and routing for channel strips. The constructor resolves index and name from the
 * node, then sets the displays, persistence id and strip attributes. The helpers let subclasses
 * bind a fader, add and bind knob cells, and send a surface change back to the bound primitive
 * chosen by primitive id.
 */
#include "ExChannel.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace
{
int indexOf (const juce::ValueTree& node, int index)
{
    // -1 means "take the node's index": a node with index 3 and -1 gives 3, while an explicit 5
    // gives 5.
    return index == -1 ? (int) node.getProperty (shared::IDs::index) : index;
}

tEuString nameOf (const juce::ValueTree& node, const tEuString& name)
{
    return name.empty() ? UnifiedString (node.getProperty (shared::IDs::name).toString()).toEuString() : name;
}
} // namespace

ExChannel::ExChannel (const juce::ValueTree& nodeToUse, std::shared_ptr<shared::ValueModelService> service,
                      const tEuString& format, tTRACK trackType, const tEuString& typeText, unsigned int colour,
                      int indexToUse, const tEuString& nameToUse)
    : ExProcessor (std::move (service))
    , node (nodeToUse)
    , index (indexOf (nodeToUse, indexToUse))
    , persistenceId (UnifiedString ("channel_" + juce::String (index)))
    , name (nameOf (nodeToUse, nameToUse))
{
    SetAttribute2 (17, 0, false);
    SetAttribute2 (27, 2, false);

    nameDisplay.initialise (0, 1, name);
    formatDisplay.initialise (2, 5, format);
    // The surface number counts from one: index 0 shows "1".
    numberDisplay.initialise (1, 4, UnifiedString (juce::String (index + 1)));

    SetPersistenceID (persistenceId);

    SetAttribute2 (79, (int) trackType, true);
    SetAttribute2 (44, typeText, true);
    SetAttribute2 (45, (int) colour, true);
    SetAttribute2 (43, format, false);
    SetAttribute2 (47, index, false);
}

void ExChannel::bindFader (juce::ValueTree from)
{
    // Each binding is made only when the node has that param, so a node without volume leaves
    // fader.slider null, which routeFader checks before use.
    if (auto volume = shared::ValueTreeHelpers::getParameter (from, shared::IDs::volume, false); volume.isValid())
    {
        fader.slider = std::make_unique<ExPrimitiveSlider> (this, &fader.control, 0);
        fader.slider->initialiseWithVT (volume);
    }

    if (auto mute = shared::ValueTreeHelpers::getParameter (from, shared::IDs::mute, false); mute.isValid())
        fader.addMuteSwitch (mute);
}

void ExChannel::routeFader (unsigned int primitiveId)
{
    if (primitiveId == 0 && fader.slider != nullptr)
        fader.slider->onValueChange();
    else if (primitiveId == 7 && fader.muteSwitch != nullptr)
        fader.muteSwitch->onValueChange();
}

void ExChannel::addBlankTopCell (int position)
{
    // position must lie in 0 to 9, the range of layoutIds; no bounds check is made here.
    top.addBlankKnobCell (position, layoutIds[position], L" ");
}

ControlKnobCell* ExChannel::addCell (ControlKnobSet& set, int position, const tEuString& cellName, tRING ring,
                                     const tEuString& longText, const tEuString& mediumText, const tEuString& shortText)
{
    auto* cell = set.addKnobCell (position, cellName, ring);

    // The text display is added only when the set created a cell; the caller still gets the null.
    if (cell != nullptr)
        cell->addTextDisplay (longText, mediumText, shortText);

    return cell;
}

void ExChannel::bindKnob (ControlKnobCell& cell, const juce::ValueTree& param)
{
    cell.knob = std::make_unique<ExPrimitiveKnob> (this, &cell.control, 0);
    cell.knob->initialiseWithVT (param);
}

void ExChannel::routeCell (ControlKnobSet& set, unsigned int cellIndex, unsigned int primitiveId)
{
    const auto found = set.cells.find (cellIndex);

    // Cells are keyed by the surface's array index, so an index with no cell is ignored.
    if (found == set.cells.end())
        return;

    auto& cell = *found->second;

    if (primitiveId == 0 && cell.knob != nullptr)
        cell.knob->onValueChange();
    else if (primitiveId == 8 && cell.lowerSwitch != nullptr)
        cell.lowerSwitch->onValueChange();
    else if (primitiveId == 2 && cell.upperSwitch != nullptr)
        cell.upperSwitch->onValueChange();
}
