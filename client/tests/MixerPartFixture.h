#pragma once

#include "controller/NetworkController.h"
#include "meters/MeterClient.h"
#include "testing/MessagePump.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test
{
/** A click as a user makes it: JUCE delivers it from the message loop. */
inline void clickNow (juce::Button& button)
{
    button.triggerClick();
    EXPECT_TRUE (pumpPosted());
}

/** A part of the mixer under test: the dark theme in force until a test puts another one in
    force, and a device's trees with their value models. */
struct MixerPartFixture : ::testing::Test
{
    /** Ends the theme in force and puts `id` in force instead. */
    void useTheme (VEX::ThemeId id)
    {
        theme.reset();
        theme = std::make_unique<ScopedTheme> (id);
    }

    std::unique_ptr<ScopedTheme> theme = std::make_unique<ScopedTheme> (VEX::ThemeId::dark);
    TestDevice device;
};

/** The same with a meter client on a control client's network controller of its own, named
    `nodeName`. */
struct MeteredMixerPartFixture : MixerPartFixture
{
    explicit MeteredMixerPartFixture (const juce::String& nodeName)
        : controller (network::NetworkConfiguration ("_servus._test"),
                      {1, network::NodeType::ControlClient, nodeName, false, 0})
    {
    }

    network::NetworkController controller;
    shared::MeterClient meterClient{controller};
};
} // namespace corvane::test
