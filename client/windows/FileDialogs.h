#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** How the client asks the user for a file to open or to save to; one of the client's services
    (ClientServices). The desktop's: a juce::FileChooser launched asynchronously, the desktop's own
    dialog through zenity or kdialog when one is installed, JUCE's file browser otherwise. A test's
    double answers as a dialog would, after the message loop has run once. Message thread. */
class FileDialogs
{
public:
    struct Request
    {
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;
        juce::Component* parent = nullptr; ///< the window the dialog belongs to, when any
        bool warnAboutOverwriting = false; ///< saving: ask before an existing file is replaced
        bool save = false;                 ///< set by chooseFileToSave
    };

    /** Receives the chosen file, or juce::File() when the user cancelled. */
    using Callback = std::function<void (const juce::File&)>;

    virtual ~FileDialogs() = default;

    /** Asks for one existing file; `holder` keeps the dialog alive while it is open and replaces
        an earlier one. */
    virtual void chooseFileToOpen (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                   Callback callback) = 0;

    /** Asks for a file to save to, starting at `request.initialLocation` (a folder, or a file
        whose name is offered); the same holder and callback rules. */
    virtual void chooseFileToSave (std::unique_ptr<juce::FileChooser>& holder, const Request& request,
                                   Callback callback) = 0;

    /** The dialogs in force now (ClientServices). */
    static FileDialogs& get();

    /** The desktop's dialogs. */
    static std::shared_ptr<FileDialogs> desktop();
};
