#pragma once

#include "Renderer/RendererBase.h"
#include "parameters/ParameterModel.h"
#include "polling/UacUnitControlId.h"
#include "sync/ThrottledValueTreeSynchroniser.h"
#include "values/ValueModelService.h"

#include <deque>
#include <memory>
#include <mutex>

namespace UacLib
{
class UacAudioUnitBase;
class UacStateSynchroniser;
} // namespace UacLib

/** Binds the flagship to a renderer: publishes `State` > "Renderers" with the renderer choice
    "ActRndr", the target choice "Trgt", once the manual address is chosen the typed address
    "CustTrgt", and the monitoring-format choice "MonFrmt", in that order: the formats, which come
    and go with the renderer's connection, stand last, and a param made anew takes the place of
    the one it replaces, in one change that clients apply whole, so that no param that stays is
    ever moved. It listens to the chosen renderer and mirrors
    its formats and its active format into the device through the system extension unit (selector
    10 the names' update flag, 11 the active format, 12 one name per channel); a format chosen at
    the device goes back to the renderer as a request. At most maximumPublishedFormats formats are
    offered and the device names the first 256 (channels 0 to 255); every name is cut to the 31
    bytes a name channel holds before its terminator, in the tree and on the device alike.

    Message thread only. The renderer calls its listeners on threads of its own: each call only
    joins this model's queue, whose work then runs on the message thread in arrival order, so no
    tree, value-model or USB call ever leaves the message thread and a renderer's thread never
    waits for it. The work reads the renderer's state when it runs, so a report whose kind is
    already waiting in the queue adds nothing: a renderer that reports faster than the device takes
    the requests cannot swamp the message thread. */
class VexRendererModel : public RendererBase::Listener
{
public:
    /** Builds "Renderers" with its params, appends it to `state`, resets the device's format names
        and follows the first renderer of the registry. Unit and synchroniser may be null (then no
        requests are sent and no device-side change is heard). */
    VexRendererModel (UacLib::UacAudioUnitBase* unit, juce::ValueTree& state, shared::ValueModelService& service,
                      UacLib::UacStateSynchroniser* synchroniser);

    /** Leaves the active renderer's listeners first, so no call follows; queued work is dropped.
        "Renderers" stays in the tree. */
    ~VexRendererModel() override;

    void targetAdded (const juce::String& target) override;
    void targetRemoved (const juce::String& target) override;
    void monitoringFormatsChanged (juce::StringArray formats) override;
    void activeMonitoringFormatChanged (const juce::String& format) override;

    /** Entry names of the renderer choice, the target choice and its manual-address entry. */
    static const juce::String noTarget;
    static const juce::String manualAddress;

    /** The explicit ids of the three lookup value models. */
    static constexpr int renderersValueModelId = 2;
    static constexpr int targetValueModelId = 3;
    static constexpr int formatValueModelId = 4;

    /** The most bytes of the typed address "CustTrgt": a host name's own limit (a DNS name of 253
        characters), not a device field's. Longer text is cut before a whole character. */
    static constexpr int maximumAddressBytes = 253;

    /** The most monitoring formats "MonFrmt" offers. */
    static constexpr int maximumPublishedFormats = 1024;

    /** The fewest format channels a reset clears. */
    static constexpr int minimumChannelsCleared = 8;

private:
    /** What a renderer reported, as the queue keeps it. */
    enum class Report
    {
        targetAdded,
        targetRemoved,
        formatsChanged,
        activeFormatChanged
    };

    void enqueue (Report report);
    void runNextQueued();
    void handle (Report report);

    void setActiveRenderer (int index);
    void refreshRendererTargetValueModelAndParam();
    void refreshRendererFormatValueModelAndParam();
    void resetDeviceRendererState();
    juce::StringArray fitFormats (const juce::StringArray& formats);
    void writeFormatNames (const juce::StringArray& formats);
    void showActiveFormat (const juce::StringArray& formats, const juce::String& active);

    std::shared_ptr<shared::ValueModel> createRenderersValueModel();
    std::shared_ptr<shared::ValueModel> createRendererTargetValueModel (RendererBase* renderer);
    std::shared_ptr<shared::ValueModel> createMonitoringFormatValueModel (const juce::StringArray& formats);
    static std::shared_ptr<shared::ValueModel> createStringValueModel (shared::ValueModelService& service);

    void activeRendererChanged (int index);
    void targetChanged (int index);
    void customTargetChanged (const juce::String& address);
    void monitoringFormatChanged (int index);
    void deviceChanged (UacLib::UacUnitControlId id);

    /** Holds the tree's changes of one step (a param's removal, the new one at its place and the
        value models behind them), so that clients apply them together. */
    using Group = shared::ThrottledValueTreeSynchroniser::ChangeGroup;

    void connect (const juce::String& target, int line);

    /** Removes the param of that name; returns where it stood, or -1 when there was none. */
    int removeParameter (const juce::String& name);
    void sendInt (uint8_t selector, int value, int line);

    UacLib::UacAudioUnitBase* unit;
    juce::ValueTree renderersTree;
    shared::ValueModelService& service;

    std::shared_ptr<shared::ValueModel> renderersValueModel;
    std::shared_ptr<shared::ValueModel> targetValueModel;
    std::shared_ptr<shared::ValueModel> formatValueModel;

    RendererBase* activeRenderer = nullptr;

    std::unique_ptr<shared::ParameterModel<int>> activeRendererParameter;
    std::unique_ptr<shared::ParameterModel<int>> targetParameter;
    std::unique_ptr<shared::ParameterModel<int>> formatParameter;
    std::unique_ptr<shared::ParameterModel<juce::String>> customTargetParameter;
    int paramsMade = 0; ///< the params made at run time so far: each has its count as its uid, so that
                        ///< an edit a client made on the one it replaced is refused, not applied to it

    /** The renderer's names behind the entries of "MonFrmt", as the last format refresh read them;
        the entries show them cut to what the device holds. */
    juce::StringArray publishedFormats;

    /** The target entry last chosen ("" for none), kept across refreshes while it is listed. */
    juce::String chosenTarget;

    /** How many format channels the next reset clears: the names written last, at least 8. */
    int channelsToClear = minimumChannelsCleared;

    std::mutex queueLock;
    std::deque<Report> queue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VexRendererModel)

    // Made on the message thread at construction, so the renderer's threads only copy it.
    juce::WeakReference<VexRendererModel> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexRendererModel)
};
