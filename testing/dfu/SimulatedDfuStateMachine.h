#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace corvane::test
{
/** The DFU 1.1 state machine of the simulated DFU device in DFU mode (manifestation tolerant):
    image selection, numbered download blocks with a busy phase after each, a zero-length block
    that manifests the image and returns to idle, and the status reply with its poll timeout.

    A status request before the announced poll timeout has passed is a protocol error: the machine
    goes to the error state. Not locked: the device that holds it serialises every use. */
class SimulatedDfuStateMachine
{
public:
    enum State : uint8_t
    {
        appIdle = 0,
        dfuIdle = 2,
        downloadSync = 3,
        downloadBusy = 4,
        downloadIdle = 5,
        manifestSync = 6,
        manifest = 7,
        dfuError = 10
    };

    /** Starts afresh, as a device that has just enumerated in run-time or DFU mode. */
    void reset (bool inDfuMode);

    /** Selects the image slot that the next blocks fill; false outside idle or past the slots. */
    bool select (unsigned int index);

    /** Takes one DFU_DNLOAD block; false (a stall) outside idle and download-idle. */
    bool download (unsigned int blockNumber, const uint8_t* bytes, unsigned int length);

    /** Answers DFU_GETSTATUS at time `nowMs` (milliseconds) into six bytes, moving on from a busy
        or manifesting state. */
    void status (double nowMs, uint8_t reply[6]);

    /** Records a revert to the factory image. */
    void revert() { reverted = true; }

    void setPollTimeout (int milliseconds) { pollTimeoutMs = milliseconds; }

    /** From now on a busy download stays busy, announcing its poll timeout every time. */
    void keepBusy() { staysBusy = true; }
    void reportAfterBlock (unsigned int blockNumber, uint8_t reportedStatus, uint8_t reportedState);

    uint8_t getState() const { return state; }
    const std::map<unsigned int, std::vector<uint8_t>>& getReceivedImages() const { return received; }
    bool wasReverted() const { return reverted; }
    int getPollTimeoutViolations() const { return pollTimeoutViolations; }

private:
    void fail (uint8_t errorStatus);

    uint8_t state = appIdle;
    uint8_t statusCode = 0;
    double notBeforeMs = 0;
    unsigned int selectedImage = 0;
    unsigned int nextBlock = 0;
    std::vector<uint8_t> incoming;
    std::map<unsigned int, std::vector<uint8_t>> received;
    std::map<unsigned int, std::pair<uint8_t, uint8_t>> blockReports;
    bool reverted = false;
    int pollTimeoutViolations = 0;
    int pollTimeoutMs = 5;
    bool staysBusy = false;
};
} // namespace corvane::test
