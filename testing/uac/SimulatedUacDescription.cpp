/*
 * Finds entities by a linear scan in which the first matching id wins. An entity's output channel
 * count comes from walking back through feature units to their first source.
 */
#include "testing/uac/SimulatedUacDescription.h"

namespace corvane::test
{
const SimulatedUacEntity* SimulatedUacDescription::findEntity (uint8_t id) const
{
    for (auto& entity : entities)
        if (entity.id == id)
            return &entity;

    return nullptr;
}

uint8_t SimulatedUacDescription::outputChannelsOf (uint8_t id) const
{
    using Kind = SimulatedUacEntity::Kind;

    // Capped at 32 steps, so a cycle of feature units returns 0 instead of looping. A missing
    // entity, or any other kind without sources, also gives 0.
    for (int depth = 0; depth < 32; ++depth)
    {
        const auto* entity = findEntity (id);

        if (entity == nullptr)
            return 0;

        if (entity->kind == Kind::inputTerminal || entity->kind == Kind::mixerUnit ||
            entity->kind == Kind::extensionUnit)
            return entity->channels;

        if (entity->kind != Kind::featureUnit || entity->sources.empty())
            return 0;

        id = entity->sources.front();
    }

    return 0;
}
} // namespace corvane::test
