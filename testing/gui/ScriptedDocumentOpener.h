#pragma once

#include "app/ClientServices.h"
#include "startup/DocumentOpener.h"

#include <functional>

namespace corvane::test
{
/** The client's opening of documents while it lives: the function given, which opens nothing
    (tests record what would be opened). Message thread. */
class ScriptedDocumentOpener : public DocumentOpener
{
public:
    explicit ScriptedDocumentOpener (std::function<bool (const juce::File&)> opener);

    bool open (const juce::File& file) override { return opener (file); }

private:
    std::function<bool (const juce::File&)> opener;
    ClientServices::Scope inForce;

    JUCE_DECLARE_NON_COPYABLE (ScriptedDocumentOpener)
};
} // namespace corvane::test
