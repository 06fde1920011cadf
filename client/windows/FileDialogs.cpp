#include "FileDialogs.h"

namespace
{
class DesktopFileDialogs : public FileDialogs
{
public:
    void chooseFileToOpen (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                           Callback callback) override
    {
        launch (holder, request, juce::FileBrowserComponent::openMode, std::move (callback));
    }

    void chooseFileToSave (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                           Callback callback) override
    {
        launch (holder, request,
                juce::FileBrowserComponent::saveMode |
                    (request.warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0),
                std::move (callback));
    }

private:
    static void launch (std::unique_ptr<juce::FileChooser>& holder, const Request& request, int modeFlags,
                        Callback callback)
    {
        holder = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.patterns, true,
                                                      false, request.parent);
        holder->launchAsync (modeFlags | juce::FileBrowserComponent::canSelectFiles,
                             [callback = std::move (callback)] (const juce::FileChooser& chooser)
                             {
                                 if (callback)
                                     callback (chooser.getResult());
                             });
    }
};

FileDialogs* overridden = nullptr;
} // namespace

FileDialogs& FileDialogs::get()
{
    static DesktopFileDialogs desktop;
    return overridden != nullptr ? *overridden : desktop;
}

FileDialogs::ScopedAnswers::ScopedAnswers()
    : previous (overridden)
{
    overridden = this;
}

FileDialogs::ScopedAnswers::~ScopedAnswers()
{
    overridden = previous;
}

void FileDialogs::ScopedAnswers::chooseFileToOpen (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                                   Callback callback)
{
    answerNext (holder, request, std::move (callback));
}

void FileDialogs::ScopedAnswers::chooseFileToSave (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                                   Callback callback)
{
    auto saving = request;
    saving.save = true;
    answerNext (holder, saving, std::move (callback));
}

void FileDialogs::ScopedAnswers::answerNext (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                             Callback callback)
{
    holder.reset();
    requests.add (request);
    const auto answer = answers.isEmpty() ? juce::File() : answers.removeAndReturn (0);
    juce::MessageManager::callAsync (
        [callback = std::move (callback), answer]
        {
            if (callback)
                callback (answer);
        });
}
