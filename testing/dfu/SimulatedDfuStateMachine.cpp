/*
 * Drives the simulated device's DFU states. select and download move the state as requests arrive,
 * while status advances the busy and manifesting states only when polled and records when the next
 * poll may come. Downloaded bytes gather in incoming until a zero-length block stores them as the
 * selected slot's image. Entries made by reportAfterBlock override the status and state after a
 * chosen block.
 */
#include "testing/dfu/SimulatedDfuStateMachine.h"

namespace corvane::test
{
namespace
{
constexpr uint8_t errAddress = 0x08;
constexpr uint8_t errStalledPacket = 0x0F;
constexpr unsigned int imageSlots = 4;
} // namespace

void SimulatedDfuStateMachine::reset (bool inDfuMode)
{
    // Leaves received images, pending block reports, the revert flag, the violation count and the
    // timeout and busy settings untouched, so they outlast a re-enumeration.
    state = inDfuMode ? dfuIdle : appIdle;
    statusCode = 0;
    notBeforeMs = 0;
    selectedImage = 0;
    nextBlock = 0;
    incoming.clear();
}

void SimulatedDfuStateMachine::fail (uint8_t errorStatus)
{
    state = dfuError;
    statusCode = errorStatus;
}

void SimulatedDfuStateMachine::reportAfterBlock (unsigned int blockNumber, uint8_t reportedStatus,
                                                 uint8_t reportedState)
{
    blockReports[blockNumber] = {reportedStatus, reportedState};
}

bool SimulatedDfuStateMachine::select (unsigned int index)
{
    if (state != dfuIdle || index >= imageSlots)
        return false;

    selectedImage = index;
    nextBlock = 0;
    incoming.clear();
    return true;
}

bool SimulatedDfuStateMachine::download (unsigned int blockNumber, const uint8_t* bytes, unsigned int length)
{
    if (state != dfuIdle && state != downloadIdle)
    {
        fail (errStalledPacket);
        return false;
    }

    // A zero-length block ends the download and replaces any earlier image in the selected slot;
    // with no block before it, the stored image is empty.
    if (length == 0)
    {
        received[selectedImage] = incoming;
        incoming.clear();
        nextBlock = 0;
        state = manifestSync;
        return true;
    }

    // Blocks are taken, but one out of sequence leaves the device in error.
    if (blockNumber != nextBlock)
    {
        fail (errAddress);
        return true;
    }

    incoming.insert (incoming.end(), bytes, bytes + length);
    state = downloadSync;

    // A report is one-shot: it is erased once applied, so the same block number downloaded again
    // later behaves normally.
    if (const auto report = blockReports.find (nextBlock); report != blockReports.end())
    {
        statusCode = report->second.first;
        state = report->second.second;
        blockReports.erase (report);
    }

    ++nextBlock;
    return true;
}

void SimulatedDfuStateMachine::status (double nowMs, uint8_t reply[6])
{
    uint32_t timeout = 0;

    // Example with the default 5 ms: from downloadSync, a poll at 100 moves to downloadBusy and
    // sets notBeforeMs to 105. A poll at 103 then counts a violation and fails, while one at 106
    // moves to downloadIdle unless keepBusy was called.
    if (state != appIdle && nowMs < notBeforeMs)
    {
        ++pollTimeoutViolations;
        fail (errStalledPacket);
    }
    else
    {
        switch (state)
        {
            case downloadSync:
                state = downloadBusy;
                timeout = (uint32_t) pollTimeoutMs;
                break;
            case downloadBusy:
                if (staysBusy)
                    timeout = (uint32_t) pollTimeoutMs;
                else
                    state = downloadIdle;
                break;
            case manifestSync:
                state = manifest;
                timeout = (uint32_t) pollTimeoutMs;
                break;
            case manifest:
                state = dfuIdle;
                break;
            default:
                break;
        }
    }

    notBeforeMs = nowMs + timeout;

    reply[0] = statusCode;
    reply[1] = (uint8_t) (timeout & 0xFF);
    reply[2] = (uint8_t) ((timeout >> 8) & 0xFF);
    reply[3] = (uint8_t) ((timeout >> 16) & 0xFF);
    reply[4] = state;
    reply[5] = 0;
}
} // namespace corvane::test
