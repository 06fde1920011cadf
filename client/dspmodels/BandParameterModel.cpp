/*
 * Builds one EQ band's model: it reads the band's filter type once, then registers the band's four
 * params with the base model, which handles constrained writes to them.
 */
#include "BandParameterModel.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

BandParameterModel::BandParameterModel (juce::ValueTree band, std::shared_ptr<shared::ValueModelService> service,
                                        int bandIndex, UndoManagerSource undo)
    : BaseDspParameterModel (std::move (undo))
    , index (bandIndex)
{
    if (!band.isValid())
        return;

    auto typeNode = shared::ValueTreeHelpers::getChildOfTypeAndProperty (band, IDs::param, IDs::name, IDs::filterType);
    // Without a "T" param the node is invalid, its value is void and the cast gives 0.
    type = static_cast<std::uint8_t> ((int) typeNode.getProperty (IDs::value));

    for (const auto& name : {IDs::filterType, IDs::gain, IDs::freq, IDs::quality})
        registerParameter (name, band, service);
}

BandParameterModel::~BandParameterModel() = default;
