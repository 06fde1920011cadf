// The watch behind every bound control, on its own: an owner may let go of it from inside the
// report of the change that it waited for, and nothing of the tree's structure hub runs after; a
// param gone is followed where it comes back after the nodes above it left as well; a param whose
// device has left keeps nothing of that device.

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/MessagePump.h"
#include "widgets/ParameterReplacementWatch.h"
#include "widgets/TreeStructureHub.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
namespace IDs = shared::IDs;

/** A client's mirror in small: a service's node with one device, whose first output holds the
    watched Mute, and a watch of that Mute that keeps every node it was told to follow. */
struct WatchedMute
{
    WatchedMute()
    {
        nodes.appendChild (service, nullptr);
        service.appendChild (devices, nullptr);
        devices.appendChild (device, nullptr);
        device.appendChild (outputs, nullptr);
        outputs.appendChild (channel, nullptr);
        channel.appendChild (mute, nullptr);
        watch.watch (mute);
    }

    juce::ValueTree nodes{IDs::Nodes}, service{IDs::Node}, devices{IDs::Devices}, device{IDs::Device},
        outputs{IDs::Outputs}, channel{IDs::Channel, {{IDs::index, 0}}},
        mute{IDs::param, {{IDs::name, IDs::mute}, {IDs::value, 0}}};
    std::vector<juce::ValueTree> followed;
    ParameterReplacementWatch watch{[this] (const juce::ValueTree& replacement) { followed.push_back (replacement); }};
};
} // namespace

TEST (ParameterReplacementWatch, AnOwnerLettingGoOfTheWatchInsideItsReportEndsTheHubCleanly)
{
    // The watch is the hub's only listener, so its end is the hub's. Told of its param's removal,
    // or of the param made anew after it, the owner lets go of the watch at once.
    for (const bool madeAnew : {false, true})
    {
        SCOPED_TRACE (madeAnew ? "the param made anew" : "the param removed");
        juce::ValueTree root ("Root"), section ("Section");
        const juce::ValueTree param (shared::IDs::param, {{shared::IDs::name, "Vol"}});
        root.appendChild (section, nullptr);
        section.appendChild (param, nullptr);

        std::unique_ptr<ParameterReplacementWatch> watch;
        juce::ValueTree followed;
        int follows = 0;
        watch = std::make_unique<ParameterReplacementWatch> (
            [&] (const juce::ValueTree& replacement)
            {
                followed = replacement;
                ++follows;

                if (replacement.isValid() == madeAnew)
                    watch.reset();
            });
        watch->watch (param);
        const std::weak_ptr<TreeStructureHub> hub = TreeStructureHub::forRoot (root);
        ASSERT_EQ (hub.lock()->getNumListeners(), 1);

        section.removeChild (param, nullptr);
        EXPECT_EQ (follows, 1);

        const auto again = param.createCopy();

        if (madeAnew)
            section.appendChild (again, nullptr);

        EXPECT_TRUE (watch == nullptr);
        EXPECT_EQ (follows, madeAnew ? 2 : 1);
        EXPECT_TRUE (followed == (madeAnew ? again : juce::ValueTree()));
        EXPECT_TRUE (hub.expired()) << "the hub outlived its last listener";

        // What the hub posted for itself, were it still alive, would be delivered now.
        EXPECT_TRUE (corvane::test::pumpPosted());
    }
}

TEST (ParameterReplacementWatch, AGoneParamIsFollowedWhereItComesBackAfterTheNodesAboveItLeft)
{
    // The Mute leaves by itself, and later the nodes above it leave one after the other: the watch
    // then tells it from where the last of them left. What comes back there holds a Mute of its
    // identity, or one of another channel.
    const struct
    {
        const char* name;
        int levelsLeaving; ///< after the Mute: its channel, then the outputs
        std::function<void (juce::ValueTree& madeAnew)> alter;
        bool followed;
    } cases[] = {
        {"its channel made anew", 1, [] (juce::ValueTree&) {}, true},
        {"the outputs made anew", 2, [] (juce::ValueTree&) {}, true},
        {"another channel made anew", 1, [] (juce::ValueTree& made) { made.setProperty (IDs::index, 1, nullptr); },
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WatchedMute at;
        const juce::ValueTree above[] = {at.channel, at.outputs};
        const auto& last = above[c.levelsLeaving - 1];
        auto parent = last.getParent();
        auto madeAnew = last.createCopy();
        c.alter (madeAnew);

        at.channel.removeChild (at.mute, nullptr);
        ASSERT_EQ (at.followed.size(), 1u);
        EXPECT_FALSE (at.followed[0].isValid());

        for (int level = 0; level < c.levelsLeaving; ++level)
            above[level].getParent().removeChild (above[level], nullptr);

        parent.appendChild (madeAnew, nullptr);
        const auto made = shared::ValueTreeHelpers::getParameter (madeAnew, IDs::mute, true);

        EXPECT_EQ (at.followed.size(), c.followed ? 2u : 1u);
        EXPECT_TRUE (at.followed.back() == (c.followed ? made : juce::ValueTree()))
            << (c.followed ? "the watch never followed the Mute made anew"
                           : "the watch followed another channel's Mute");
    }
}

TEST (ParameterReplacementWatch, AParamWhoseDeviceLeftKeepsNothingOfTheDevice)
{
    // The device leaves its service's list, as the mirror removes an unplugged unit: the watch
    // knows its param gone for good, and the device's tree is the test's alone.
    for (const bool muteLeftFirst : {false, true})
    {
        SCOPED_TRACE (muteLeftFirst ? "the Mute left, then its device" : "the device left with the Mute");
        WatchedMute at;

        if (muteLeftFirst)
            at.channel.removeChild (at.mute, nullptr);

        at.devices.removeChild (at.device, nullptr);

        EXPECT_TRUE (at.watch.isGone());
        EXPECT_EQ (at.device.getReferenceCount(), 1) << "something still holds the device that left";
    }
}
