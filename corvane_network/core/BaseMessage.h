#pragma once

#include "core/Binary.h"
#include "core/NetworkStream.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace corvane::network
{
/** The base of every peer message: a type byte and an ordered list of typed attributes that
    gives the message's wire form.

    Derived classes call addAttribute from their constructors, in wire order; the type byte is
    always the first attribute. Each attribute refers to its member by its offset from the
    message object, so a copy of a message (made by the derived class's copy constructor) refers
    to its own members. Copying is protected to rule out slicing a message into its base. */
class BaseMessage
{
public:
    /** One entry of the attribute list: a member and the codec pair of its type. */
    struct Attribute
    {
        std::ptrdiff_t memberOffset;                     ///< offset of the member from the message
        void (*serialise) (const void*, NetworkStream&); ///< Binary<T>::serialise of the member's type
        void (*deserialise) (void*, NetworkStream&);     ///< Binary<T>::deserialise of the member's type
    };

    BaseMessage();
    virtual ~BaseMessage();

    /** Encodes every attribute, in list order, at the stream's write position. */
    virtual void serialise (NetworkStream& stream) const;

    /** Copies the stream's peer information into the message, then decodes every attribute in
        list order. */
    virtual void deserialise (NetworkStream& stream);

    /** The message type byte. */
    unsigned char getType() const noexcept { return type; }

    /** The number of attributes (the type byte included). */
    size_t getNumAttributes() const noexcept { return attributes.size(); }

    unsigned char type = 0;   ///< message type byte; 0 until the derived class sets it
    juce::String peerAddress; ///< sender (received) or destination (sent); not serialised
    int connectionId = -1;    ///< TCP connection a received message came over; not serialised
    int transport = 0;        ///< 1 when received over TCP; not serialised

protected:
    BaseMessage (const BaseMessage&) = default;
    BaseMessage& operator= (const BaseMessage&) = default;

    /** Appends a member of this message, with its type's codecs, to the wire order. Call only
        from constructors, in wire order. */
    template <typename T> void addAttribute (T& member)
    {
        const auto offset = reinterpret_cast<const char*> (&member) - reinterpret_cast<const char*> (this);
        attributes.push_back (
            {offset, [] (const void* m, NetworkStream& s) { Binary<T>::serialise (*static_cast<const T*> (m), s); },
             [] (void* m, NetworkStream& s) { Binary<T>::deserialise (*static_cast<T*> (m), s); }});
    }

private:
    std::vector<Attribute> attributes;

    JUCE_LEAK_DETECTOR (BaseMessage)
};
} // namespace corvane::network
