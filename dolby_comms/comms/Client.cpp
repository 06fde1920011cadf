/*
 * Client forwards each call to its Impl and adds two things of its own: checks before some writes
 * and sends, and the AllChannelIndices table. A failed check throws the item type's Invalid
 * exception before Impl is called, so a refused call sends nothing. Subscribe, Write and the
 * write-access calls each pass a default-constructed RequestId; Send, Touch and Untouch pass none.
 */
#include "comms/Client.h"

#include "comms/ClientImpl.h"

namespace Dolby
{
namespace Comms
{

// Impl is given a reference to this Client as it is built.
Client::Client (std::string description)
    : impl (std::make_unique<Impl> (*this, std::move (description)))
{
}

// Defined here, where Impl is a complete type, because std::unique_ptr<Impl> needs the full type
// to delete it.
Client::~Client() = default;

bool Client::Connect (const Address& address)
{
    return impl->Connect (address);
}

ConnectResponse Client::WaitForConnectResponse()
{
    return impl->WaitForConnectResponse();
}

void Client::SetHandshakeLimit (unsigned ms)
{
    impl->SetHandshakeLimit (ms);
}

void Client::Subscribe (Item::Id id)
{
    impl->Subscribe (id, RequestId());
}

void Client::Write (const Attenuation& item)
{
    impl->Write (item, RequestId());
}

// Write for Attenuation, Downmix, InputSource and binaural vectors does no IsValid check here.
void Client::Write (const Downmix& item)
{
    impl->Write (item, RequestId());
}

void Client::Write (const InputSource& item)
{
    impl->Write (item, RequestId());
}

void Client::Write (const MonitoringSpeakerLayout& item)
{
    if (!item.IsValid())
        throw MonitoringSpeakerLayout::Invalid();
    impl->Write (item, RequestId());
}

void Client::Write (const Recording& item)
{
    if (!item.IsValid())
        throw Recording::Invalid();
    impl->Write (item, RequestId());
}

void Client::Write (const Trims& item)
{
    if (!item.IsValid())
        throw Trims::Invalid();
    impl->Write (item, RequestId());
}

void Client::Write (const std::vector<BinauralModeChannel>& items)
{
    impl->Write (items, RequestId());
}

void Client::Write (const std::vector<InputChannel>& items)
{
    // Every element is checked before Impl sees any of them, so one invalid channel refuses the
    // whole batch.
    for (const auto& item : items)
        if (!item.IsValid())
            throw InputChannel::Invalid();
    impl->Write (items, RequestId());
}

void Client::Send (const DynMetadataChannel& item)
{
    if (!item.IsValid())
        throw DynMetadataChannel::Invalid();
    impl->Send (item);
}

void Client::Send (const std::vector<DynMetadataChannel>& items)
{
    // Same rule as Write of InputChannel vectors: one invalid element and nothing is queued.
    for (const auto& item : items)
        if (!item.IsValid())
            throw DynMetadataChannel::Invalid();
    impl->Send (items);
}

// Unlike Write (const Trims&), this queued send does no IsValid check here.
void Client::Send (const Trims& item)
{
    impl->Send (item);
}

void Client::Send (const Downmix& item)
{
    impl->Send (item);
}

void Client::Send (const std::vector<BinauralModeChannel>& items)
{
    impl->Send (items);
}

void Client::AcquireWriteAccess (Item::Id id, const std::set<unsigned long>& channels)
{
    impl->AcquireWriteAccess (id, channels, RequestId());
}

void Client::ReleaseWriteAccess (Item::Id id, const std::set<unsigned long>& channels)
{
    impl->ReleaseWriteAccess (id, channels, RequestId());
}

void Client::InspectWriteAccess (Item::Id id)
{
    impl->InspectWriteAccess (id, RequestId());
}

void Client::Touch (unsigned long channel)
{
    impl->Touch (channel);
}

void Client::Untouch (unsigned long channel)
{
    impl->Untouch (channel);
}

void Client::WriteClientDescription (std::string description)
{
    impl->WriteClientDescription (std::move (description));
}

const std::set<unsigned long>& Client::AllChannelIndices (unsigned long channelCount)
{
    // Both sets are function-local statics built once, so the reference returned stays valid for
    // the life of the program.
    static const std::set<unsigned long> single{0};
    static const std::set<unsigned long> all = []
    {
        std::set<unsigned long> indices;
        // Fills 0 to 127, the range of the 128-channel items such as BinauralModeChannel.
        for (unsigned long i = 0; i < 128; ++i)
            indices.insert (i);
        return indices;
    }();
    if (channelCount == 1)
        return single;
    if (channelCount == 128)
        return all;
    // Any other count, for example 64, throws.
    throw InvalidChannelCount();
}

bool Client::Disconnect()
{
    return impl->Disconnect();
}

void Client::WaitForDisconnected()
{
    // Waits with no time limit, unlike the overload that takes ms.
    impl->WaitWhileDisconnecting();
}

bool Client::WaitForDisconnected (unsigned ms)
{
    return impl->WaitWhileDisconnecting (ms);
}

void Client::Terminate()
{
    impl->Terminate();
}

void Client::RunReceive()
{
    // The caller's thread runs Impl's receive loop here; RunSend does the same for the send loop.
    impl->Run();
}

void Client::RunSend()
{
    impl->RunSend();
}

} // namespace Comms
} // namespace Dolby
