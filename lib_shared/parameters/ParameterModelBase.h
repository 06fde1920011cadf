#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace shared
{
/** The untyped face of a parameter model, so that owners can keep models of several value types
    in one container. Each typed model overrides only the setValue of its own type; a value of
    another type given through this base is ignored.
*/
class ParameterModelBase
{
public:
    /** How setValue writes and notifies. */
    enum NotificationType
    {
        silent = 0,         ///< write the node when the value differs; never call onChange
        notifyOnChange = 1, ///< write the node and call onChange when the value differs
        forced = 2          ///< always write the node and call onChange
    };

    virtual ~ParameterModelBase() = default;

    /** Sets a float value; ignored unless the model holds floats. */
    virtual void setValue (const float&, NotificationType) {}

    /** Sets an int value; ignored unless the model holds ints. */
    virtual void setValue (const int&, NotificationType) {}

    /** Sets a text value; ignored unless the model holds text. */
    virtual void setValue (const juce::String&, NotificationType) {}

    /** Sets an array value; no model overrides it. */
    virtual void setValue (const juce::Array<juce::var>&, NotificationType) {}

    /** The `param` node this model views. */
    juce::ValueTree parameter;
};
} // namespace shared
