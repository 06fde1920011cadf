// Test program: records `count` remote clients "<prefix>.<n>" in the state file of the HOME it
// inherits, one locked update each, alternating accepted and refused. Exits 0 when done.
//
// usage: corvane_state_file_writer <prefix> <count>

#include "state/ConnectionRequestsManager.h"

#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: corvane_state_file_writer <prefix> <count>\n";
        return 2;
    }

    const juce::String prefix (argv[1]);
    const int count = std::atoi (argv[2]);

    for (int i = 0; i < count; ++i)
        shared::ConnectionRequestsManager::updateClientState (prefix + "." + juce::String (i), i % 2 == 0);

    return 0;
}
