/*
 * Builds a room-correction channel's model. The channel-level params are registered through the
 * base model; then one band model is made for each band the editor shows, using the band limit and
 * a one-shelf-per-kind rule beyond it.
 */
#include "DspParameterModel.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

namespace
{
/** The "maxFBands" of the nearest RoomCorrection tree at or above the channel. */
int readBandLimit (const juce::ValueTree& channel)
{
    auto roomCorrection = shared::ValueTreeHelpers::getParentOfType (channel, IDs::RoomCorrection);
    const juce::Identifier limitId{IDs::maxNumFilterBands};

    // A missing RoomCorrection ancestor or a missing limit property falls back to 16.
    if (roomCorrection.isValid() && roomCorrection.hasProperty (limitId))
        return (int) roomCorrection.getProperty (limitId);

    return DspParameterModel::defaultBandLimit;
}

bool isLowShelf (int type)
{
    // Filter types 4 and 5 count as low shelves here, and 6 and 7 as high shelves.
    return type == 4 || type == 5;
}
bool isHighShelf (int type)
{
    return type == 6 || type == 7;
}
} // namespace

DspParameterModel::DspParameterModel (juce::ValueTree channel, std::shared_ptr<shared::ValueModelService> service,
                                      UndoManagerSource undo)
    : BaseDspParameterModel (undo)
{
    for (const auto& name :
         {IDs::trim, IDs::delay, IDs::delayEnabled, IDs::crossover, IDs::crossoverEnabled, IDs::coefficientMode})
        registerParameter (name, channel, service);

    const auto limit = readBandLimit (channel);
    bool lowShelfTaken = false;
    bool highShelfTaken = false;

    for (auto child : channel)
    {
        if (!child.hasType (IDs::Band))
            continue;

        // A band without an "index", or with a negative one, is skipped entirely.
        const int index = child.hasProperty (IDs::index) ? (int) child.getProperty (IDs::index) : -1;

        if (index < 0)
            continue;

        const int type = (int) shared::ValueTreeHelpers::getParameterValue (child, IDs::filterType);
        // Example with a limit of 16: a band with index 3 is kept; bands with index 20 and type 5,
        // then index 21 and type 4, keep only the first, because a low shelf has then been taken.
        bool keep = index < limit;

        // Beyond the user bands the editor shows one shelf of each kind, the first it meets.
        if (!keep && isLowShelf (type) && !lowShelfTaken)
            keep = lowShelfTaken = true;
        else if (!keep && isHighShelf (type) && !highShelfTaken)
            keep = highShelfTaken = true;

        if (keep)
            bands.push_back (std::make_unique<BandParameterModel> (child, service, index, undo));
    }
}

DspParameterModel::~DspParameterModel() = default;

BandParameterModel* DspParameterModel::getBandParameterModel (int i) const
{
    if (i < 0 || (size_t) i >= bands.size())
        return nullptr;

    return bands[(size_t) i].get();
}

bool DspParameterModel::getCoeffMode() const
{
    auto node = getWriteNode (IDs::coefficientMode);

    // When "coefMd" is absent or read-only, registerParameter stored no node for it, and the
    // channel counts as running on coefficients.
    if (!node.isValid())
        return true;

    return (bool) node.getProperty (IDs::value);
}
