#pragma once

#include "core/NetworkStream.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace corvane::network
{
/** The map from a message's type byte to the handler of that type.

    handleMessage reads the type byte of a received payload, decodes the whole payload into a
    fresh message of the registered class and calls the registered function with it. Handlers
    run without the map's lock held, so a handler may register or replace handlers (its own
    included). Messages that are too short, malformed, of an unknown type, or whose handler
    throws are dropped silently. */
class MessageClientMap
{
public:
    /** A registered handler: decodes a payload and calls the application's function. */
    class AbstractHandler
    {
    public:
        virtual ~AbstractHandler() = default;

        /** Decodes the message in the (rewound) stream and hands it on. */
        virtual void call (NetworkStream& stream) = 0;
    };

    /** The handler of one message class T (default-constructible; its constructor sets the
        type byte and builds the attribute list). */
    template <typename T> class Handler final : public AbstractHandler
    {
    public:
        explicit Handler (std::function<void (const T&)> fn)
            : function (std::move (fn))
        {
        }

        void call (NetworkStream& stream) override
        {
            T message;
            message.deserialise (stream);
            function (message);
        }

    private:
        std::function<void (const T&)> function;
    };

    MessageClientMap();
    ~MessageClientMap();

    /** Registers fn for T's type byte, replacing any earlier handler of that type; an empty
        function removes the type's handler. Any thread. */
    template <typename T> void registerMessageHandler (const std::function<void (const T&)>& fn)
    {
        const T prototype;
        std::shared_ptr<AbstractHandler> handler;

        if (fn)
            handler = std::make_shared<Handler<T>> (fn);

        setHandler (prototype.getType(), std::move (handler));
    }

    /** Removes the handler of the given type byte, if any. */
    void removeMessageHandler (unsigned char type);

    /** Whether a handler is registered for the type byte. */
    bool hasHandler (unsigned char type) const;

    /** Decodes and delivers one received payload (see the class comment). Never throws. */
    void handleMessage (NetworkStream& stream);

private:
    void setHandler (std::uint32_t type, std::shared_ptr<AbstractHandler> handler);

    juce::CriticalSection lock;
    std::map<std::uint32_t, std::shared_ptr<AbstractHandler>> handlers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageClientMap)
};
} // namespace corvane::network
