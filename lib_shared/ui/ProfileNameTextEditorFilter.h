#pragma once

#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shared::ui
{
/** The input filter of every profile-name field: upper-cases typed text and holds it to the
    profile-name value model (maximum length and allowed characters), the text replacing the
    editor's selection. Without a model it lets every text through. */
class ProfileNameTextEditorFilter : public juce::TextEditor::InputFilter
{
public:
    /** Takes the model of the first profile slot's "name" param that has a key. */
    ProfileNameTextEditorFilter (const juce::ValueTree& profiles, std::shared_ptr<ValueModelService> service);

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

private:
    std::shared_ptr<ValueModel> valueModel;
};
} // namespace shared::ui
