/*
 * Limits typing in a profile-name editor to the byte length and characters of one value model,
 * upper-casing the input. The constructor finds the model once from the profiles tree.
 * filterNewText then runs on each edit and works out how much room the text outside the selection
 * leaves.
 */
#include "ui/ProfileNameTextEditorFilter.h"

#include "corvane_text/ExternalText.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace shared::ui
{
ProfileNameTextEditorFilter::ProfileNameTextEditorFilter (const juce::ValueTree& profiles,
                                                          std::shared_ptr<ValueModelService> service)
{
    if (!profiles.hasType (IDs::Profiles) || service == nullptr)
        return;

    for (auto slot : profiles)
    {
        if (!slot.hasType (IDs::Profile))
            continue;

        // The first slot whose name param has a key supplies the model; slots without one are
        // skipped, and if none has a key the filter keeps no model.
        auto param = ValueTreeHelpers::getChildOfTypeAndProperty (slot, IDs::param, IDs::name, IDs::ProfileName);

        if (param.hasProperty (IDs::key))
        {
            valueModel = service->getValueModel ((int) param.getProperty (IDs::key));
            return;
        }
    }
}

juce::String ProfileNameTextEditorFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    if (valueModel == nullptr)
        return newInput;

    // The limit counts UTF-8 bytes, as the device's name field does.
    const auto maxBytes = (int) valueModel->getRange().getEnd();
    const auto current = editor.getText().toUpperCase();

    // The new text replaces the selection: only the text outside it counts against the limit.
    const auto selection = editor.getHighlightedRegion();
    // Example: limit 16, text ABCDEFGH with C and D selected gives kept ABEFGH, 6 bytes, so up to
    // 10 bytes of the input are taken.
    const auto kept = (int) (current.substring (0, selection.getStart()) + current.substring (selection.getEnd()))
                          .getNumBytesAsUTF8();

    if (kept > maxBytes)
    {
        // Text already over the limit is replaced by its constrained form, and the input is
        // dropped.
        editor.setText (valueModel->constrain (current).toString(), true);
        return {};
    }

    const auto room = maxBytes - kept;
    const auto typed = room > 0 ? ExternalText::cutToBytes (newInput.toUpperCase(), (size_t) room) : juce::String();
    return valueModel->constrain (typed).toString();
}
} // namespace shared::ui
