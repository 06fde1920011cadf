/*
 * Supplies the desktop implementation of FileDialogs and the lookup of the instance in force. Both
 * choosers funnel into launch. launch builds a new juce::FileChooser in the caller's holder, so
 * the dialog lives as long as the holder does and a second request replaces the first. It then
 * launches the chooser asynchronously, with file selection always enabled.
 */
#include "FileDialogs.h"

#include "app/ClientServices.h"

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
        // The overwrite warning is added only when the request asks for it; 0 leaves the save
        // flags unchanged.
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
                                 // An empty callback is allowed; the chosen file is then simply
                                 // discarded.
                                 if (callback)
                                     callback (chooser.getResult());
                             });
    }
};

} // namespace

FileDialogs& FileDialogs::get()
{
    return *ClientServices::current().fileDialogs;
}

std::shared_ptr<FileDialogs> FileDialogs::desktop()
{
    return std::make_shared<DesktopFileDialogs>();
}
