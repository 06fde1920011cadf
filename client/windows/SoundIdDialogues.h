#pragma once

#include "AlertWindowManager.h"
#include "dialogs/LoadingWheel.h"
#include "messages/SoundIdUiMessageHandler.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"

#include <functional>
#include <memory>

namespace corvane::network
{
class NetworkController;
class CorvaneBaseMessage;
} // namespace corvane::network

/** The client's side of the SoundID relays: the measurement-mode question (108), the import
    question with naming, overwrite choice and confirmation (109), the import error (110) and the
    waiting box while the SoundID program connects (111, closed by 112). Answers go back to the
    service as 108, 109 and 106.

    Every import offer is answered exactly once and in the order the offers came: a cancel, a
    closed or replaced alert and every dead end answer "not accepted", and a newer offer first
    declines the ones still open, since the service pairs answers with offers by their order.
    The window manager owns one and hands it the relays. Message thread. */
class SoundIdDialogues : public shared::SoundIdUiMessageHandler
{
public:
    /** What the dialogues read from their owner when they need it. Every function may be empty. */
    struct Context
    {
        std::function<juce::ValueTree()> deviceTree;   ///< the shown `Device`, or invalid
        std::function<juce::ValueTree()> profilesTree; ///< its `State` > `Profiles`, or invalid
        std::function<std::shared_ptr<shared::ValueModelService>()> valueModelService;
        std::function<juce::TextEditor::InputFilter*()> profileNameFilter;
        std::function<juce::Component*()> mainWindow;     ///< where alerts are placed, or null
        std::function<juce::ValueTree()> mainWindowState; ///< holds `profListFull`
    };

    SoundIdDialogues (AlertWindowManager& alerts, corvane::network::NetworkController& controller, Context context);

    /** Offers still open are declined, so the service is not left waiting for them. */
    ~SoundIdDialogues() override;

    void measurementModeRequestReceived (corvane::network::INode* node) override;
    void importProfileRequestReceived (corvane::network::INode* node, const juce::String& profileName) override;
    void importProfileStatusReceived (corvane::network::INode* node, const juce::String& status) override;
    void connectedDevicesRequestReceived (corvane::network::INode* node) override;
    void exportAbortedStatusReceived (corvane::network::INode* node, const juce::String& text) override;

    ProfileOverwriteDialogueComponent* getOverwriteDialogue() const noexcept { return overwriteDialogue.get(); }
    LoadingWheel* getLoadingWheel() const noexcept { return loadingWheel.get(); }

    /** The measurement command's device command and its one argument. */
    static constexpr int newProfileCommandId = 2;
    static constexpr const char* newMeasurementName = "New Measurement";

    /** Texts from the service longer than this are cut before they are shown. */
    static constexpr int maxShownTextLength = 1000;

    /** An offered profile name is cut to this before it fills a field. */
    static constexpr int maxOfferedNameLength = 256;

    /** The waiting box's wheel size. */
    static constexpr int wheelWidth = 350, wheelHeight = 150;

    /** How long an end of waiting that came before its box was built waits for the box. */
    static constexpr int buildWaitMs = 250;

    /** The overwrite dialogue's size. */
    static constexpr int overwriteWidth = 750, overwriteHeight = 500;

private:
    struct Offer;
    using OfferPtr = std::shared_ptr<Offer>;

    void showImportQuestion (OfferPtr);
    void showNamingAlert (OfferPtr);
    void showOverwriteChoice (OfferPtr);
    void showConfirmation (OfferPtr, int index, const juce::String& chosenName, const juce::String& newName);

    void answer (const OfferPtr&, int accepted, int mode, const juce::String& name, int index);
    void decline (const OfferPtr& offer) { answer (offer, 0, 0, {}, 0); }
    void sendMeasurementCommand();
    void sendMeasurementAnswer (int answer);
    void send (corvane::network::CorvaneBaseMessage&, int scheme, int destination, const juce::String& what);

    int showAlert (const juce::String& title, const juce::String& message,
                   const std::vector<VexaAlertWindow::ButtonDetails>& buttons,
                   std::function<void (SoundIdDialogues&, int, const juce::String&)> onResult,
                   const juce::String& editorText = {}, juce::Component* custom = nullptr);

    template <typename T> T read (const std::function<T()>& source) const { return source ? source() : T{}; }

    AlertWindowManager& alerts;
    corvane::network::NetworkController& controller;
    Context context;

    OfferPtr openOffer; // the import offer still waiting for its answer
    std::unique_ptr<ProfileOverwriteDialogueComponent> overwriteDialogue;
    std::unique_ptr<LoadingWheel> loadingWheel;
    std::function<void()> dismissConnectingAlert;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundIdDialogues)
    JUCE_DECLARE_NON_COPYABLE (SoundIdDialogues)
};
