#pragma once

#include <memory>

class AlertWindowSource;
class AnnouncementSink;
class DocumentOpener;
class FileDialogs;
class StartupSearches;
class WindowDisplays;

/** The client's links to what lies outside it: the file dialogs, the displays windows are placed
    on, the alert service of the settings pages and profile tiles, the searches for other installed
    applications, the opening of documents and the screen reader. Each is an interface whose
    production implementation lives beside it; the client's classes reach the one in force through
    the interface's get(). The application object hands in its set when it is made and keeps it in
    force while it lives; a test puts doubles (testing/gui) in force the same way. Message thread. */
struct ClientServices
{
    std::shared_ptr<FileDialogs> fileDialogs;
    std::shared_ptr<const WindowDisplays> displays;
    std::shared_ptr<const AlertWindowSource> alertSource;
    std::shared_ptr<const StartupSearches> startupSearches;
    std::shared_ptr<DocumentOpener> documentOpener;
    std::shared_ptr<AnnouncementSink> announcementSink;

    /** The desktop's own: JUCE's file chooser and displays, no alert service (the application
        object hands in its own), the searches of the install locations, "xdg-open" and JUCE's
        screen-reader announcements. */
    static ClientServices production();

    /** The services in force: each one from the innermost Scope that gave it, else production's. */
    static const ClientServices& current();

    class Scope;
};

/** Puts the services it is given in force while it lives; those it leaves empty stay as they are.
    Scopes that give the same service end in the reverse order of their making. */
class ClientServices::Scope
{
public:
    explicit Scope (ClientServices replacements);
    ~Scope();

private:
    ClientServices previous;

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};
