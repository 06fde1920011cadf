#pragma once

#include <ostream>

namespace Dolby
{
namespace Comms
{

/** The number a client gives a request and the server echoes in its answer; 0 marks no particular
    request of this client. */
class RequestId
{
public:
    RequestId() = default;
    explicit RequestId (unsigned value)
        : id (value)
    {
    }

    unsigned Get() const { return id; }
    bool operator== (const RequestId& other) const { return id == other.id; }
    bool operator!= (const RequestId& other) const { return id != other.id; }
    RequestId& operator++()
    {
        ++id;
        return *this;
    }

private:
    unsigned id = 0;
};

/** "Request(" the number ")". */
std::ostream& operator<< (std::ostream& stream, const RequestId& request);

/** The request id of answers that belong to no request of this client. */
inline RequestId OtherClientRequest()
{
    return RequestId (0);
}

} // namespace Comms
} // namespace Dolby
