#pragma once

#include "comms/SingleItem.h"

#include <string>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** Item 8: the speaker layouts a renderer offers, the one in use and whether it may be switched. */
class MonitoringSpeakerLayout : public SingleItem<8, Item::WRITE_ACCESS_FREE>
{
public:
    /** Refusal to write a layout whose active index is outside the list. */
    struct Invalid : std::exception
    {
    };

    /** 0 <= activeLayout < number of layouts. */
    bool IsValid() const;

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const MonitoringSpeakerLayout& other) const;

    std::vector<std::string> availableLayouts;
    int activeLayout = -1;
    bool isSwitchable = false;
};

} // namespace Comms
} // namespace Dolby
