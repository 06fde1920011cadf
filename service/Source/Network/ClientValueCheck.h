#pragma once

#include <juce_core/juce_core.h>

/** Decides whether a `param` can take a value that a client sends for it. A parameter holds a
    plain value (a number or a text) of one kind: a number takes numbers and texts that read as
    finite numbers ("5", "2.5"); a text takes texts only; a parameter without a value of either kind
    takes any plain value. No parameter takes a number that is not finite (NaN, an infinity), nor
    anything that is not a plain value (arrays, objects, binary data, void). */
class ClientValueCheck
{
public:
    /** Why `incoming` cannot replace `current`, as a phrase for a log line ("a non-finite value");
        empty when it can. */
    static juce::String whyRefused (const juce::var& current, const juce::var& incoming);
};
