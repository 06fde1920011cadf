#pragma once

#include "app/ClientServices.h"
#include "windows/FileDialogs.h"

namespace corvane::test
{
/** The client's file dialogs while it lives: each request is answered with the file queued for it
    or, without one, with a cancel, after the message loop has run once, as a dialog would.
    Message thread. */
class ScriptedFileDialogs : public FileDialogs
{
public:
    ScriptedFileDialogs();

    /** The next request is answered with that file; without a queued answer it is cancelled. */
    void answerWith (const juce::File& file) { answers.add (file); }
    void answerWithCancel() { answers.add (juce::File()); }

    void chooseFileToOpen (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                           Callback callback) override;
    void chooseFileToSave (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                           Callback callback) override;

    /** Every request made while in force. */
    juce::Array<Request> requests;

private:
    void answerNext (std::unique_ptr<juce::FileChooser>& holder, const Request& request, Callback callback);

    juce::Array<juce::File> answers;
    ClientServices::Scope inForce;

    JUCE_DECLARE_NON_COPYABLE (ScriptedFileDialogs)
};
} // namespace corvane::test
