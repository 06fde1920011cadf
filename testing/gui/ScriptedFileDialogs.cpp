/*
 * Stands in for the client's file dialogs. Construction puts the object in force as the
 * `fileDialogs` service. Every open or save request is recorded, then answered later from a queue
 * of files.
 */
#include "ScriptedFileDialogs.h"

#include "ServiceDouble.h"

namespace corvane::test
{
namespace
{
// Only the dialogs slot is filled, held without ownership so the scope does not keep the object
// alive.
ClientServices withDialogs (FileDialogs& dialogs)
{
    ClientServices services;
    services.fileDialogs = unowned (dialogs);
    return services;
}
} // namespace

ScriptedFileDialogs::ScriptedFileDialogs()
    : inForce (withDialogs (*this))
{
}

void ScriptedFileDialogs::chooseFileToOpen (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                            Callback callback)
{
    answerNext (holder, request, std::move (callback));
}

void ScriptedFileDialogs::chooseFileToSave (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                            Callback callback)
{
    // Save requests are recorded with `save` set, whatever the caller passed.
    auto saving = request;
    saving.save = true;
    answerNext (holder, saving, std::move (callback));
}

void ScriptedFileDialogs::answerNext (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                      Callback callback)
{
    // The holder is emptied because no real chooser is made.
    holder.reset();
    requests.add (request);
    // Answers are used in queue order. An empty queue gives an empty File, the same as
    // `answerWithCancel`.
    const auto answer = answers.isEmpty() ? juce::File() : answers.removeAndReturn (0);
    // The callback runs from the message loop, never inside this call, as with a real dialog; a
    // null callback is skipped.
    juce::MessageManager::callAsync (
        [callback = std::move (callback), answer]
        {
            if (callback)
                callback (answer);
        });
}
} // namespace corvane::test
