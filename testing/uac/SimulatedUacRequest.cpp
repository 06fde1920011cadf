/*
 * Turns a journaled request back into its wire form and a readable line, and tests requests
 * against a match whose unset fields accept anything; control() builds on unit() and also fixes
 * the selector.
 */
#include "testing/uac/SimulatedUacRequest.h"

namespace corvane::test
{
std::array<uint8_t, 8> SimulatedUacRequest::setupPacket() const
{
    // Each 16-bit field goes low byte first, so wValue 0x0203 becomes 03 02.
    return {bmRequestType,
            bRequest,
            (uint8_t) (wValue & 0xFF),
            (uint8_t) (wValue >> 8),
            (uint8_t) (wIndex & 0xFF),
            (uint8_t) (wIndex >> 8),
            (uint8_t) (wLength & 0xFF),
            (uint8_t) (wLength >> 8)};
}

juce::String SimulatedUacRequest::describe() const
{
    static const char* const codes[] = {"?", "CUR", "RANGE", "MEM"};
    juce::String text;

    if (isClassInterfaceRequest())
        text << (isGet() ? "GET " : "SET ") << codes[bRequest <= 3 ? bRequest : 0] << " unit " << (int) unitId()
             << " cs " << (int) controlSelector() << " ch " << (int) channel();
    else
        text << juce::String::toHexString (setupPacket().data(), 8);

    text << " [" << juce::String::toHexString (data.data(), (int) data.size()).toUpperCase() << "] status "
         << (int) status;
    return text;
}

bool SimulatedUacRequestMatch::matches (const SimulatedUacRequest& request) const
{
    // Checked first, so a string read fails here even when every optional field is unset.
    if (classRequestsOnly && !request.isClassInterfaceRequest())
        return false;

    return (!unitId || *unitId == request.unitId()) && (!bRequest || *bRequest == request.bRequest) &&
           (!controlSelector || *controlSelector == request.controlSelector()) &&
           (!channel || *channel == request.channel()) && (!isGet || *isGet == request.isGet());
}

SimulatedUacRequestMatch SimulatedUacRequestMatch::unit (uint8_t id)
{
    SimulatedUacRequestMatch match;
    match.unitId = id;
    return match;
}

SimulatedUacRequestMatch SimulatedUacRequestMatch::control (uint8_t id, uint8_t selector)
{
    auto match = unit (id);
    match.controlSelector = selector;
    return match;
}
} // namespace corvane::test
