/*
 * An item client built on the Factory singleton that never opens a connection. feed passes raw
 * bytes straight to ReceiveData, and each upward callback it overrides appends one text line to
 * the public calls vector for tests to compare. calls has no lock, so feeding and reading it
 * belong on one thread.
 */
#pragma once

#include "comms/Factory.h"
#include "comms/ItemClient.h"

#include <string>
#include <vector>

/** An item client that is never connected: tests feed ReceiveData directly and read what reached
    the upward operations, one text line per call. */
class RecordingItemClient : public Dolby::Comms::ItemClient
{
public:
    RecordingItemClient()
        : ItemClient (&Dolby::Comms::Factory::Singleton(), "Corvane VEXA")
    {
    }

    /** Feeds the bytes as one chunk, as the receive loop would; a protocol error is recorded. */
    void feed (const std::string& bytes)
    {
        /* A std::exception from ReceiveData is recorded as "error: " plus its message, and
           Disconnected(true) is then called; other exceptions propagate to the test. */
        try
        {
            ReceiveData (Dolby::Comms_Connection::Buffer{bytes.data(), bytes.size()});
        }
        catch (const std::exception& error)
        {
            calls.push_back (std::string ("error: ") + error.what());
            Disconnected (true);
        }
    }

    void Updated (std::vector<std::unique_ptr<Dolby::Comms::Item>>&& items, Dolby::Comms::RequestId,
                  unsigned status) override
    {
        calls.push_back ("updated " + describe (items, status));
    }
    void Receive (std::vector<std::unique_ptr<Dolby::Comms::Item>>&& items, Dolby::Comms::RequestId,
                  unsigned status) override
    {
        calls.push_back ("received " + describe (items, status));
    }
    void ReceiveError (Dolby::Comms::AccessError error, Dolby::Comms::RequestId request,
                       Dolby::Comms::Item::Id id) override
    {
        calls.push_back ("access error " + std::to_string (static_cast<unsigned> (error)) + " request " +
                         std::to_string (request.Get()) + " item " + std::to_string (id));
    }
    void ReceiveWriteAccess (Dolby::Comms::Item::Id id, const std::vector<Dolby::Comms::Client::WriteAccess>& access,
                             Dolby::Comms::RequestId) override
    {
        std::string text = "write access item " + std::to_string (id) + ":";
        /* Each write-access holder is written as its underlying int. */
        for (const auto holder : access)
            text += " " + std::to_string (static_cast<int> (holder));
        calls.push_back (text);
    }
    void ReceiveConnectResponse (Dolby::Comms::ConnectResponse response) override
    {
        calls.push_back ("response " + std::to_string (static_cast<unsigned> (response)));
    }

    std::vector<std::string> calls;

private:
    /* Status 0 with two items of class id 7 on channels 1 and 2 gives "status 0 items 7/1 7/2";
       every pointer in items must be non-null. */
    static std::string describe (const std::vector<std::unique_ptr<Dolby::Comms::Item>>& items, unsigned status)
    {
        std::string text = "status " + std::to_string (status) + " items";
        for (const auto& item : items)
            text += " " + std::to_string (item->GetClassInfo().id) + "/" + std::to_string (item->GetChannelIndex());
        return text;
    }
};
