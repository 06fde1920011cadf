/*
 * Builds a fresh list of items, one per item type used here, with fields set away from their
 * defaults so a serialization round trip that loses a field shows up in a comparison. Each call
 * returns new objects owned by the caller through unique_ptr, in a fixed order. Some fields are
 * cleared rather than set, so absent values are covered beside present ones.
 */
#pragma once

#include "comms/Client.h"

#include <memory>
#include <vector>

namespace CommsTestItems
{
using namespace Dolby::Comms;

/** Every item with non-default values in every field, so a round trip that drops one shows. */
inline std::vector<std::unique_ptr<Dolby::Comms::Item>> filledItems()
{
    // The vector owns every item; moving each unique_ptr in leaves the local pointer null, so
    // nothing may touch it after push_back.
    std::vector<std::unique_ptr<Item>> items;

    auto attenuation = std::make_unique<Attenuation>();
    attenuation->mutes = Attenuation::Mute (5);
    attenuation->globalDim = true;
    attenuation->attenuationDbs = -12.5f;
    items.push_back (std::move (attenuation));

    auto binaural = std::make_unique<BinauralModeChannel> (17);
    // A negative position checks that the sign survives the encoding.
    binaural->samplePosition = -48000LL;
    binaural->value = 1;
    items.push_back (std::move (binaural));

    auto downmix = std::make_unique<Downmix>();
    // 1 << 40 is 1099511627776, past 32 bits, so a position narrowed to 32 bits on the way would
    // come back as 0.
    downmix->samplePosition = 1LL << 40;
    downmix->fiveToTwo = 2;
    downmix->warpMode = 0;
    items.push_back (std::move (downmix));

    auto object = std::make_unique<DynMetadataChannel> (127);
    // ~0ULL sets all 64 bits (18446744073709551615), so any loss of width or sign in the encoding
    // changes the value.
    object->samplePosition = ~0ULL;
    object->x = 0.25f;
    // y and elevation are cleared while x is set, so the same object carries both a present and an
    // absent value.
    object->y.Clear();
    object->snap = DynMetadataChannel::Snap (1);
    object->zone = 4;
    object->elevation.Clear();
    items.push_back (std::move (object));

    items.push_back (std::make_unique<FrameRate> (FrameRate::Enum (6)));

    auto input = std::make_unique<InputChannel> (3);
    input->role = 2;
    input->bedChannelId = InputChannelCommon::BedChannelId (4);
    input->bedFormat = InputChannelCommon::BedFormat (1);
    input->objectGrouping = InputChannelCommon::ObjectGrouping (2);
    input->description = "Dialogue";
    input->group = "Bed";
    items.push_back (std::move (input));

    items.push_back (std::make_unique<InputSource> (InputSource::Mode (2)));

    auto layout = std::make_unique<MonitoringSpeakerLayout>();
    layout->availableLayouts = {"2.0", "5.1", "7.1.4"};
    layout->activeLayout = 2;
    layout->isSwitchable = true;
    items.push_back (std::move (layout));

    auto trims = std::make_unique<Trims>();
    trims->samplePosition = 7LL;
    // Both lines write the record for speaker config 4: its algorithm and one manual trim.
    trims->trimRecords[Trims::SpeakerConfig (4)].algorithm = 1;
    trims->trimRecords[Trims::SpeakerConfig (4)].manual.centerTrim = -2.0f;
    items.push_back (std::move (trims));

    auto status = std::make_unique<RendererStatus>();
    status->engine = 1;
    status->master = 3;
    items.push_back (std::move (status));

    auto inputMaster = std::make_unique<InputChannelMaster> (64);
    inputMaster->description = "Object 1";
    items.push_back (std::move (inputMaster));

    auto binauralMaster = std::make_unique<BinauralModeChannelMaster> (1);
    binauralMaster->value = 3;
    items.push_back (std::move (binauralMaster));

    auto recording = std::make_unique<Recording>();
    recording->recordingState = Recording::RecordingState (1);
    // The range is built apart and assigned whole, with in before out.
    Recording::BoundedRecording range;
    range.enabled = true;
    range.inSamplePosition = 100ULL;
    range.outSamplePosition = 200ULL;
    recording->boundedRecording = range;
    items.push_back (std::move (recording));
    return items;
}
} // namespace CommsTestItems
