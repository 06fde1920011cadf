#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Dolby
{
namespace DNS
{

/** One resolved DNS-SD service instance. */
class Service
{
public:
    enum Type
    {
        SERVER = 0,
        CLIENT = 1
    };
    enum Protocol
    {
        TCP = 0,
        UDP = 1
    };

    Service() = default;
    Service (std::string name, std::string type, std::string host, std::string domain, std::uint16_t port,
             std::string textRecord);

    const std::string& GetName() const { return name; }
    const std::string& GetType() const { return type; }
    const std::string& GetHost() const { return host; }
    const std::string& GetDomain() const { return domain; }
    std::uint16_t GetPort() const { return port; }
    const std::string& GetTextRecord() const { return textRecord; }

    /** "_dlb-comms-srv" for the server type, "_dlb-comms-cli" for any other. */
    static const char* ToString (Type type);
    /** "_tcp" for TCP, "_udp" for any other. */
    static const char* ToString (Protocol protocol);
    /** The registration type: type, a dot, protocol. */
    static std::string RegistrationType (Type type, Protocol protocol);

private:
    std::string name;
    std::string type;
    std::string host;
    std::string domain;
    std::uint16_t port = 0;
    std::string textRecord;
};

/** "service discovered: " and one indented line per field. */
std::ostream& operator<< (std::ostream& stream, const Service& service);

} // namespace DNS
} // namespace Dolby
