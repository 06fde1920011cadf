/*
 * Treats one extension-unit control as a change register and routes each report to the handlers
 * kept for its unit id, in the order they were added. Adding a handler first replays every channel
 * and selector through it, so it reads the current state before any report arrives. update() sends
 * one GET CUR per call and hands out nothing when the read fails or reports no change.
 */
#include "polling/UacStateSynchroniser.h"

#include "uac/UacExtensionUnit.h"

namespace UacLib
{
namespace
{
constexpr uint8_t noChange = 0xFF;
} // namespace

UacStateSynchroniser::UacStateSynchroniser (UacExtensionUnit* registerUnit, char selector)
    : unit (registerUnit)
    , controlSelector (selector)
{
}

void UacStateSynchroniser::addStateChangeHandler (unsigned char unitId, unsigned short channelCount,
                                                  std::vector<unsigned char> controlSelectors, Handler handler)
{
    if (handler == nullptr)
        return;

    // Initial read-back, channel by channel: channelCount 2 with selectors {1, 2} calls (0,1),
    // (0,2), (1,1), (1,2). A channelCount of 0 calls it never, yet the handler is still kept.
    for (unsigned int channel = 0; channel < channelCount; ++channel)
        for (auto selector : controlSelectors)
            handler ({unitId, (uint16_t) channel, selector});

    handlers.emplace_back (unitId, std::move (handler));
}

void UacStateSynchroniser::addStateChangesHandler (unsigned char unitId, unsigned short channelCount,
                                                   unsigned char selectorCount, Handler handler)
{
    std::vector<unsigned char> selectors;

    for (unsigned int selector = 0; selector < selectorCount; ++selector)
        selectors.push_back ((unsigned char) selector);

    addStateChangeHandler (unitId, channelCount, std::move (selectors), std::move (handler));
}

void UacStateSynchroniser::update()
{
    if (unit == nullptr)
        return;

    unsigned char word[4]{};

    if (unit->sendGetCurRequest (controlSelector, 0, word, sizeof (word)) != ReturnStatus::success)
        return;

    if (word[0] == noChange)
        return;

    // Bytes {1, 0x02, 0x01, 41} give selector 1, channel 0x0102 = 258 (byte 1 is the low byte),
    // unit 41.
    const UacUnitControlId id{word[3], (uint16_t) (word[1] | (word[2] << 8)), word[0]};

    // A handler may register further handlers; only those present before the report hear it.
    const auto count = handlers.size();

    for (size_t i = 0; i < count; ++i)
    {
        if (handlers[i].first != id.unitId)
            continue;

        // A copy, so a registration that grows the list cannot pull the running handler away.
        auto handler = handlers[i].second;
        handler (id);
    }
}
} // namespace UacLib
