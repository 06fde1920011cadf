/*
 * Builds one Singleton on the first Init, thread-safely as a function-local static, and reports
 * its flag.
 */
#include "connection/System.h"

namespace Dolby
{
namespace Comms_Connection
{

System::Singleton::Singleton()
    : ok (true)
{
}

bool System::Init()
{
    static const Singleton singleton;
    return singleton.Ok();
}

} // namespace Comms_Connection
} // namespace Dolby
