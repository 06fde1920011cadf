#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Opens a document as a double click on it would; one of the client's services
    (ClientServices). Message thread. */
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;

    /** Opens the file; false when it could not be handed over. */
    virtual bool open (const juce::File& file) = 0;

    /** The opener in force now (ClientServices). */
    static DocumentOpener& get();

    /** The desktop's: "xdg-open" started with the path as its one argument (no shell). */
    static std::shared_ptr<DocumentOpener> desktop();
};
