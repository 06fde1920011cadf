#include "FileDialogs.h"

namespace
{
class DesktopFileDialogs : public FileDialogs
{
public:
    void chooseFileToOpen (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                           Callback callback) override
    {
        holder = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.patterns, true);
        holder->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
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
