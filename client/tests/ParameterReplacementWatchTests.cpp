// The watch behind every bound control, on its own: an owner may let go of it from inside the
// report of the change that it waited for, and nothing of the tree's structure hub runs after.

#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "widgets/ParameterReplacementWatch.h"
#include "widgets/TreeStructureHub.h"

#include <gtest/gtest.h>

#include <memory>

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
