#include "ui/ProfileNameTextEditorFilter.h"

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

    const auto maxLength = (int) valueModel->getRange().getEnd();
    const auto current = editor.getText().toUpperCase();

    // The new text replaces the selection: only the text outside it counts against the limit.
    const auto kept = current.length() - editor.getHighlightedRegion().getLength();

    if (kept > maxLength)
    {
        editor.setText (valueModel->constrain (current).toString(), true);
        return {};
    }

    const auto room = maxLength - kept;
    const auto typed = room > 0 ? newInput.substring (0, room).toUpperCase() : juce::String();
    return valueModel->constrain (typed).toString();
}
} // namespace shared::ui
