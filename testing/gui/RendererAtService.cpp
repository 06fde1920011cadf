/*
 * Mirrors on a MirroredDevice unit's `Renderers` section what the device service does there. The
 * constructor clears the section, builds the renderer-type parameter and applies the first type.
 * Each later change (a type, a server list, a format list, a target pick) removes the parameters
 * and value models it depends on and builds them again. The target list and the format list exist
 * only while type 0 is chosen. Picking the manual entry adds a text parameter whose model is made
 * once and kept. `connectedTarget` holds what the latest target pick or typed address leads to.
 */
#include "RendererAtService.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "values/ValueModelHelpers.h"

namespace corvane::test
{
namespace IDs = shared::IDs;

namespace
{
// These are the fixed ends of every target list. Index 0 means no target, and the entry after the
// servers asks for a typed address.
const juce::String noTarget{"NONE"};
const juce::String manualAddress{"MANUAL ADDRESS"};

/** The description of the service's typed address: text of at most 253 bytes (a host name's
    limit), no explicit id. */
juce::ValueTree addressDescription()
{
    juce::ValueTree key (IDs::key);
    key.setProperty (IDs::min, 0, nullptr)
        .setProperty (IDs::max, 253, nullptr)
        .setProperty (IDs::displayUnit, "", nullptr);
    // The limits sit on a key child, wrapped under a vm node of range type. `targetChanged` builds
    // a model from this the first time the manual entry is picked.
    juce::ValueTree vm (IDs::vm);
    vm.setProperty (IDs::type, IDs::range, nullptr).setProperty (IDs::valType, "N4juce6StringE", nullptr);
    vm.appendChild (key, nullptr);
    return vm;
}
} // namespace

RendererAtService::RendererAtService (MirroredDevice& device, int type, int unit)
    : models (device.getServiceModels (unit))
    , renderers (device.getServiceSection (IDs::Renderers, unit))
{
    // Parameters already in the section are dropped, and any model holding the target id is
    // removed, so `refreshTargets` can create its own model under that id.
    renderers.removeAllChildren (nullptr);
    models.removeValueModel (targetValueModelId);
    // The type parameter reuses the model already registered under `typeValueModelId`; only the
    // parameter is new here.
    typeParameter = std::make_unique<shared::ParameterModel<int>> (renderers, models.getValueModel (typeValueModelId),
                                                                   IDs::activeRenderer);
    // The value is set before `onChange` is attached, so it triggers nothing; `chooseRenderer` is
    // then called once directly.
    typeParameter->setValue (type, shared::ParameterModelBase::silent);
    typeParameter->onChange = [this] (int chosen) { chooseRenderer (chosen); };
    chooseRenderer (type);
}

// A renderer switch forgets the connection and empties the formats, so a format parameter from an
// earlier connection goes too. `chosenTarget` is kept, so returning to type 0 restores that choice
// while its name is still listed.
void RendererAtService::chooseRenderer (int type)
{
    dolby = type == 0;
    connectedTarget.clear();
    refreshTargets();
    setFormats ({});
}

void RendererAtService::setServers (const juce::StringArray& found)
{
    servers = found;
    refreshTargets();
}

// Old parameter and model go first, so the new model can take id 3 again. Example: servers {A, B}
// give {NONE, A, B, MANUAL ADDRESS}. A `chosenTarget` of B is found at 2 and restored silently. A
// vanished name gives -1 and is forgotten, as is NONE at 0.
void RendererAtService::refreshTargets()
{
    if (targetParameter != nullptr)
    {
        removeParameter (IDs::target);
        targetParameter.reset();
    }

    models.removeValueModel (targetValueModelId);
    targetModel.reset();

    if (!dolby)
        return;

    juce::StringArray names (noTarget);
    names.addArray (servers);
    names.add (manualAddress);
    targetModel =
        models.createValueModel (shared::ValueModelHelpers::buildLookupVmDescription (names, targetValueModelId));
    targetParameter = std::make_unique<shared::ParameterModel<int>> (renderers, targetModel, IDs::target);

    if (const auto chosen = names.indexOf (chosenTarget); chosenTarget.isNotEmpty() && chosen > 0)
        targetParameter->setValue (chosen, shared::ParameterModelBase::silent);
    else
        chosenTarget.clear();

    // The handler is attached only after the restore, so restoring a choice leaves
    // `connectedTarget` alone.
    targetParameter->onChange = [this] (int index) { targetChanged (index); };
}

void RendererAtService::targetChanged (int index)
{
    // With no list model the entry is empty; then nothing matches below and `connectedTarget`
    // stays empty.
    const auto entry = targetModel != nullptr ? targetModel->names[index].toString() : juce::String();
    // The name is remembered for the next list rebuild; picking NONE forgets it.
    chosenTarget = index > 0 ? entry : juce::String();
    connectedTarget.clear();

    if (entry == manualAddress)
    {
        // The address model is created once and reused on later manual picks; only the parameter
        // is rebuilt each time.
        if (addressModel == nullptr)
            addressModel = models.createValueModel (addressDescription());

        removeParameter (IDs::customTargetAddress);
        addressParameter =
            std::make_unique<shared::ParameterModel<juce::String>> (renderers, addressModel, IDs::customTargetAddress);
        // Until an address is typed, nothing is connected, because of the clear above.
        addressParameter->onChange = [this] (const juce::String& address) { connectedTarget = address; };
        return;
    }

    removeParameter (IDs::customTargetAddress);
    addressParameter.reset();

    // NONE leaves nothing connected; a server's name becomes the connected target.
    if (index != 0)
        connectedTarget = entry;
}

// Each call replaces the format parameter and its model (id 4). An empty list, or any type other
// than 0, leaves neither, which is how a disconnect shows.
void RendererAtService::setFormats (const juce::StringArray& offered)
{
    formats = offered;

    if (formatParameter != nullptr)
    {
        removeParameter (IDs::monitoringFormat);
        formatParameter.reset();
    }

    models.removeValueModel (formatValueModelId);

    if (!dolby || formats.isEmpty())
        return;

    auto model =
        models.createValueModel (shared::ValueModelHelpers::buildLookupVmDescription (formats, formatValueModelId));
    formatParameter = std::make_unique<shared::ParameterModel<int>> (renderers, model, IDs::monitoringFormat);
}

// An invalid lookup result means no parameter of that name is present, and nothing is removed, so
// callers need not check first.
void RendererAtService::removeParameter (const juce::String& name)
{
    auto node = shared::ValueTreeHelpers::getParameter (renderers, name, false);

    if (node.isValid())
        renderers.removeChild (node, nullptr);
}
} // namespace corvane::test
