#pragma once

namespace Dolby
{
namespace Comms_Connection
{

/** One-time initialisation of the platform's socket layer, which needs none here. */
class System
{
public:
    /** Always true. */
    static bool Init();

private:
    class Singleton
    {
    public:
        Singleton();
        bool Ok() const { return ok; }

    private:
        bool ok = false;
    };
};

} // namespace Comms_Connection
} // namespace Dolby
