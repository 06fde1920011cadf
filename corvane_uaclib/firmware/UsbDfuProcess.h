#pragma once

#include "firmware/UsbClaimedInterface.h"
#include "firmware/UsbDfu.h"
#include "firmware/UsbDfuDeviceWatch.h"
#include "firmware/UsbDfuEnvironment.h"
#include "firmware/UsbDfuStatusReply.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace UacLib
{
class UsbDevice;

/** One firmware process on a thread of its own: brings the device into DFU mode, does its work
    (a download or a revert), and lets the device leave DFU mode again.

    Status and progress are posted to the message thread and reach the listeners there while the
    process goes on; once the process is destroyed nothing more is delivered. Destroying it asks
    the thread to stop, which it notices between blocks and during every wait.

    The process follows the device list: when its device is unplugged, the thread is stopped and
    waited for before the handle is destroyed, and the process ends failed. */
class UsbDfuProcess : public juce::Thread
{
public:
    /** Hears the process on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void statusChanged (UsbDfu::Status status) = 0;
        virtual void progressChanged (unsigned progress, unsigned total) = 0;
    };

    /** Starts the thread. */
    virtual void start();

    /** Whether the thread runs. */
    virtual bool isRunning() const;

    /** Stops the thread (see stop) before the process goes. */
    ~UsbDfuProcess() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The last status set. */
    UsbDfu::Status getStatus() const { return status; }

    /** Bytes sent so far, and bytes to send. */
    unsigned getProgress() const { return progress; }
    unsigned getTotal() const { return total; }

    /** The device's DFU state as last read. */
    UsbDfu::State getLastState() const { return (UsbDfu::State) lastState.load(); }

protected:
    /** A process named `threadName` for `device`, waiting at most `stopTimeoutMs` for its thread
        when stopped before it keeps waiting for the request under way. */
    UsbDfuProcess (const juce::String& threadName, UsbDevice* device, UsbDfuEnvironment environment, int stopTimeoutMs);

    /** Asks the thread to stop and waits for it; every subclass calls it first in its destructor,
        so the thread never runs into members that are gone. */
    void stop();

    /** The process's work, with the device in DFU mode and its interface claimed. */
    virtual ReturnStatus work() = 0;

    /** The log line of a failed work step. */
    virtual juce::String getWorkFailureMessage() const = 0;

    /** Stores a new status and tells the listeners; the same status again does nothing. */
    void setStatus (UsbDfu::Status newStatus);

    /** Stores the progress and tells the listeners. */
    void setProgress (unsigned newProgress, unsigned newTotal);

    /** Reads the device's status until it has settled, honouring every poll timeout the device
        asks for (up to the cap). Fails on a failed read, on an error status or the error state,
        when the device stays busy, and on a stop request. */
    ReturnStatus awaitSettledStatus (UsbDfuStatusReply& reply);

    UsbDevice* device;
    UsbDfuEnvironment environment;

private:
    /** What posted notifications check before they reach the listeners. The lock is held while
        a listener runs, so a process destroyed on another thread waits for that call; it is
        recursive, so a listener may destroy or replace the process from within its call. */
    struct Liveness
    {
        std::recursive_mutex mutex;
        bool alive = true;
        std::vector<Listener*> listeners;
    };

    void run() final;
    void runSteps();
    void haltThread();
    bool bringIntoDfuMode (std::unique_ptr<UsbClaimedInterface>& interface);
    void post (std::function<void (Listener&)> notification);

    std::atomic<unsigned> progress{0};
    std::atomic<unsigned> total{0};
    std::atomic<UsbDfu::Status> status{UsbDfu::idle};
    std::atomic<uint32_t> lastState{UsbDfu::appIdle};
    std::shared_ptr<Liveness> liveness = std::make_shared<Liveness>();
    std::unique_ptr<UsbClaimedInterface> claimedInterface;
    const int stopTimeoutMs;
    std::unique_ptr<UsbDfuDeviceWatch> watch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbDfuProcess)
};
} // namespace UacLib
