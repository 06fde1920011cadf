/*
 * Keeps models in a map by id and gives each model still at -1 an id counting down from the top of
 * int.
 */
#include "values/ValueModelRepository.h"

namespace shared
{
std::shared_ptr<ValueModel> ValueModelRepository::find (const int& id) const
{
    auto found = models.find (id);
    return found != models.end() ? found->second : nullptr;
}

void ValueModelRepository::add (std::shared_ptr<ValueModel> model)
{
    if (model == nullptr)
        return;

    if (model->vmId == -1)
        model->vmId = (counter++) ^ 0x7fffffff;

    models[model->vmId] = std::move (model);
}

void ValueModelRepository::remove (int id)
{
    models.erase (id);
}

void ValueModelRepository::reset()
{
    models.clear();
    counter = 0;
}
} // namespace shared
