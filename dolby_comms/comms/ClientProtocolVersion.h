#pragma once

namespace Dolby
{
namespace Comms
{

/** The client protocol version HELLO announces: a process-wide pair, (1, 0) unless overridden. */
class ClientProtocolVersion
{
public:
    unsigned majorVersion = 1;
    unsigned minorVersion = 0;

    /** The pair in force now. */
    static ClientProtocolVersion Current();
};

/** Announces another client protocol version in every later HELLO. */
void OverrideClientProtocolVersion (unsigned majorVersion, unsigned minorVersion);

/** Announces (1, 0) again. */
void RevertClientProtocolVersion();

} // namespace Comms
} // namespace Dolby
