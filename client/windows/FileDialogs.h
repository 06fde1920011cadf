#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** How the client asks the user for a file to open or to save to. By default a juce::FileChooser launched
    asynchronously: the desktop's own dialog through zenity or kdialog when one is installed,
    JUCE's file browser otherwise. A test puts ScopedAnswers in place, which answers each request
    with a file it was given or with a cancel, after the message loop has run once, as a dialog
    would. Message thread. */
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

    /** The dialogs in force now. */
    static FileDialogs& get();

    class ScopedAnswers;
};

class FileDialogs::ScopedAnswers : public FileDialogs
{
public:
    ScopedAnswers();
    ~ScopedAnswers() override;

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
    FileDialogs* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedAnswers)
};
