#pragma once

namespace shared
{
class Device;
}

/** A debugging aid: writes a device's tree into the service's "mock" folder twice, as
    "<device name>.xsv" (the tree's stream form) and "<device name>.xml", so it can serve as a
    mock device later. The device name is made a legal file name ("UNKOWN-DEVICE" without a
    usable one). Nothing in the service calls it. */
void createMockFile (const shared::Device& device);
