#pragma once

#include "ExProcessor.h"
#include "UnifiedString.h"

#include "EuCon/EuPrimitiveControl.h"

#include "model/IDs.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/RangeValueModelFactory.h"
#include "values/ValueModelFactory.h"
#include "values/ValueModelService.h"

#include "testing/MessagePump.h"
#include "testing/eucon/EuConTestSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test
{
/** A processor that hands every surface change to a function the test sets. */
class RoutingProcessor : public ExProcessor
{
public:
    using Route = std::function<void (unsigned int controlId, unsigned int index, unsigned int primitiveId,
                                      unsigned short value)>;

    using ExProcessor::ExProcessor;

    int OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                             unsigned int primitiveId, EuPrimitiveControl*, unsigned short value, void*) override
    {
        if (event == kEuPrimitiveChanged && route != nullptr)
            route (controlId, index, primitiveId, value);

        return 0;
    }

    Route route;
};

/** The EuCon client on the recording back end, a device's value models, a "State" tree to hang
    params on, and a processor over those models. */
class ControlSurfaceFixture : public ::testing::Test
{
protected:
    ControlSurfaceFixture()
    {
        factory.addStrategy (std::make_shared<shared::LookupTableValueModelFactory>());
        factory.addStrategy (std::make_shared<shared::RangeValueModelFactory>());
    }

    // No surface thread may outlive the controls it reports to.
    ~ControlSurfaceFixture() override { backEnd().joinSurface(); }

    RecordingEuConBackEnd& backEnd() { return session.backEnd(); }

    /** The id of a new range model. */
    int addRangeModel (const juce::var& min, const juce::var& max, const juce::var& interval = {},
                       const juce::var& skew = {}, const juce::String& unit = {})
    {
        juce::ValueTree entry (shared::IDs::key);
        entry.setProperty (shared::IDs::min, min, nullptr);
        entry.setProperty (shared::IDs::max, max, nullptr);
        entry.setProperty (shared::IDs::defaultValue, min, nullptr);

        if (!interval.isVoid())
            entry.setProperty (shared::IDs::interval, interval, nullptr);

        if (!skew.isVoid())
            entry.setProperty (shared::IDs::skew, skew, nullptr);

        if (unit.isNotEmpty())
            entry.setProperty (shared::IDs::displayUnit, unit, nullptr);

        juce::ValueTree vm (shared::IDs::vm);
        vm.setProperty (shared::IDs::type, shared::IDs::range, nullptr);
        vm.appendChild (entry, nullptr);
        return valueModels->createValueModel (vm)->vmId;
    }

    /** The id of a new lookup model over (value, name) entries. */
    int addLookupModel (const std::vector<std::pair<int, juce::String>>& entries)
    {
        juce::ValueTree vm (shared::IDs::vm);
        vm.setProperty (shared::IDs::type, shared::IDs::lookup, nullptr);

        for (const auto& [value, name] : entries)
        {
            juce::ValueTree entry (shared::IDs::key);
            entry.setProperty (shared::IDs::value, value, nullptr);
            entry.setProperty (shared::IDs::name, name, nullptr);
            vm.appendChild (entry, nullptr);
        }

        return valueModels->createValueModel (vm)->vmId;
    }

    /** A new `param` under `parent` with that name and value, bound to model `key` (none when -1). */
    static juce::ValueTree addParam (juce::ValueTree parent, const juce::String& name, const juce::var& value,
                                     int key = -1)
    {
        juce::ValueTree param (shared::IDs::param);
        param.setProperty (shared::IDs::name, name, nullptr);
        param.setProperty (shared::IDs::value, value, nullptr);

        if (key != -1)
            param.setProperty (shared::IDs::key, key, nullptr);

        parent.appendChild (param, nullptr);
        return param;
    }

    /** The texts of a primitive's table, in entry order. */
    static std::vector<juce::String> entryTexts (const EuPrimitiveControl& primitive)
    {
        std::vector<juce::String> texts;

        for (const auto& entry : primitive.getTable())
            texts.push_back (UnifiedString (entry.longText).toString());

        return texts;
    }

    EuConTestSession session;
    shared::ValueModelFactory factory;
    std::shared_ptr<shared::ValueModelService> valueModels = shared::ValueModelService::make (factory);
    juce::ValueTree state{shared::IDs::State};
    RoutingProcessor processor{valueModels};
};
} // namespace corvane::test
