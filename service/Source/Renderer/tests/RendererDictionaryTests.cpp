/*
 * Checks the renderer registry singleton and the RendererSet that fills it. A set registers its
 * Dolby renderer and then its null renderer, and removes them when destroyed. Lookup by name is
 * exact, and a renderer registered twice is listed twice. Deleting the registry before the set
 * leaves no registry behind, and the null renderer ignores every call.
 */
#include "Renderer/RendererDictionary.h"
#include "Renderer/RendererSet.h"

#include <gtest/gtest.h>

namespace
{
// Seeds the vector with nullptr: getRenderers must replace its contents, since the loop calls
// getName on every element.
juce::StringArray registeredNames()
{
    std::vector<RendererBase*> renderers{nullptr};
    RendererDictionary::getInstance()->getRenderers (renderers);
    juce::StringArray names;
    for (auto* renderer : renderers)
        names.add (renderer->getName());
    return names;
}
} // namespace

TEST (RendererDictionary, StartsEmptyAndTheSetRegistersInOrderAndLeavesOnDestruction)
{
    // Gives the test a fresh, empty registry on the next getInstance, free of entries from earlier
    // tests.
    RendererDictionary::deleteInstance();
    EXPECT_TRUE (registeredNames().isEmpty()) << "a caller's vector is replaced, not appended to";

    {
        RendererSet renderers;
        EXPECT_EQ (registeredNames(), juce::StringArray ("DOLBY ATMOS RENDERER", "NONE"));

        auto& dolby = renderers.getDolbyRenderer();
        auto& none = renderers.getNullRenderer();
        EXPECT_TRUE (dolby.providesTargetList());
        EXPECT_TRUE (dolby.allowsCustomTargetAddress());
        EXPECT_FALSE (none.providesTargetList());
        EXPECT_FALSE (none.allowsCustomTargetAddress());
    }
    // Leaving the scope destroyed the set, which unregistered both renderers.
    EXPECT_TRUE (registeredNames().isEmpty());

    RendererSet again;
    EXPECT_EQ (registeredNames(), juce::StringArray ("DOLBY ATMOS RENDERER", "NONE"));
}

TEST (RendererDictionary, LookupIsExactAndFindsTheFirstEntry)
{
    RendererSet renderers;
    auto* registry = RendererDictionary::getInstance();
    auto* none = &renderers.getNullRenderer();

    EXPECT_EQ (registry->getRendererWithName ("NONE"), none);
    EXPECT_EQ (registry->getRendererWithName ("DOLBY ATMOS RENDERER"), &renderers.getDolbyRenderer());
    for (const auto* name : {"none", "", "NONE ", "DOLBY"})
        EXPECT_EQ (registry->getRendererWithName (name), nullptr) << name;

    // Registered twice, listed twice; removing takes the first entry only.
    registry->addRenderer (none);
    EXPECT_EQ (registeredNames(), juce::StringArray ("DOLBY ATMOS RENDERER", "NONE", "NONE"));
    EXPECT_EQ (registry->getRendererWithName ("NONE"), none);
    registry->removeRenderer (none);
    EXPECT_EQ (registeredNames(), juce::StringArray ("DOLBY ATMOS RENDERER", "NONE"));
    // Removing nullptr changes nothing: both entries stay.
    registry->removeRenderer (nullptr);
    EXPECT_EQ (registeredNames().size(), 2);
}

TEST (RendererDictionary, SetOutlivingTheRegistryLeavesNothingBehind)
{
    auto renderers = std::make_unique<RendererSet>();
    // As at application shutdown, when JUCE deletes its DeletedAtShutdown objects first.
    RendererDictionary::deleteInstance();
    renderers.reset();
    // Destroying the set's renderers after the registry has gone does not create a new registry.
    EXPECT_EQ (RendererDictionary::getInstanceWithoutCreating(), nullptr);
}

TEST (NullRenderer, DoesNothing)
{
    RendererSet renderers;
    auto& none = renderers.getNullRenderer();

    // Both arrays are filled beforehand, so the checks show the null renderer leaves a caller's
    // arrays untouched rather than clearing them.
    juce::StringArray formats ("5.1", "7.1.4");
    none.getAvailableMonitoringFormats (formats);
    EXPECT_EQ (formats, juce::StringArray ("5.1", "7.1.4"));

    juce::StringArray targets ("kept");
    none.getAvailableTargets (targets);
    EXPECT_EQ (targets, juce::StringArray ("kept"));

    none.connectToTarget ("127.0.0.1");
    none.requestMonitoringFormat ("5.1");
    none.disconnectFromTarget();
    // After connect, request and disconnect there is still no active format.
    EXPECT_EQ (none.getActiveMonitoringFormat(), "");
}
