/*
 * Routes remote commands for a model's addresses. netMessageReceived dispatches info, set and get,
 * and replies go out through oscSender; when it is null, every outgoing path returns without
 * sending. Addresses sit in a vector and are registered with oscReceiver whenever an address or
 * the receiver is set, so either order gives the same registration, and the destructor unregisters
 * them. Children are weak references, so a destroyed child is skipped.
 */
#include "osc/CorvaneOSCModel.h"

namespace corvane::network
{
CorvaneOSCModel::CorvaneOSCModel() = default;

CorvaneOSCModel::CorvaneOSCModel (ParameterMap initialParameters)
    : parameters (std::move (initialParameters))
{
}

CorvaneOSCModel::~CorvaneOSCModel()
{
    removeFromReceiver();
}

void CorvaneOSCModel::netMessageReceived (const CorvaneRemoteCommand& command, int index, int connectionId)
{
    switch (command.command)
    {
        case CorvaneRemoteCommand::info:
            handleInfoRequest (command, index, connectionId);
            break;

        case CorvaneRemoteCommand::set:
        {
            // A set for an unknown name, or one carrying no value, is ignored without reply.
            const auto parameter = parameters.find (command.parameter);

            if (parameter != parameters.end() && !command.values.isEmpty())
            {
                // Only the first value is used, and the value the subclass reports as applied, not
                // the one requested, is published.
                const auto value = handleParameterChangeRequest (parameter->second.parameterId, index,
                                                                 command.values.getReference (0));
                parameterValueChanged (parameter->first, value, index);
            }
            break;
        }

        case CorvaneRemoteCommand::get:
            sendOSCUpdate (index, connectionId);
            break;

        case CorvaneRemoteCommand::notACommand:
            break;
    }
}

void CorvaneOSCModel::sendOSCUpdate (int, int) {}

void CorvaneOSCModel::setOSCSender (CorvaneOSCSender* sender)
{
    oscSender = sender;
}

void CorvaneOSCModel::setOSCReceiver (CorvaneOSCReceiver* receiver)
{
    // Unregistering first keeps a previous receiver from calling this model after a switch;
    // passing nullptr only unregisters.
    removeFromReceiver();
    oscReceiver = receiver;

    if (oscReceiver != nullptr)
        for (const auto& entry : addresses)
            oscReceiver->addListener (this, {entry.address, entry.index});
}

juce::var CorvaneOSCModel::handleParameterChangeRequest (int, int, const juce::var& value)
{
    return value;
}

void CorvaneOSCModel::handleInfoRequest (const CorvaneRemoteCommand&, int index, int connectionId)
{
    if (oscSender == nullptr)
        return;

    // A model with parameters answers only about itself, and only when index names one of its
    // addresses; its children are not listed then.
    if (!parameters.empty())
    {
        if (const auto* own = findAddress (index))
            for (const auto& [name, info] : parameters)
                oscSender->sendParameterInfo (own->address, name, info.text, info.minimum, info.maximum,
                                              info.defaultValue, connectionId);
        return;
    }

    // A null entry is a child that has been destroyed, seen through its weak reference.
    for (const auto& child : children)
        if (child != nullptr)
            for (const auto& entry : child->addresses)
                oscSender->sendModelTreeInfo (entry.address, entry.name, connectionId);
}

void CorvaneOSCModel::addModelAddress (const juce::OSCAddress& path, const juce::String& name, int index)
{
    // Duplicates are not checked; if one index is added twice, findAddress returns the first
    // entry.
    addresses.push_back ({path, index, name});

    if (oscReceiver != nullptr)
        oscReceiver->addListener (this, {path, index});
}

void CorvaneOSCModel::addChild (CorvaneOSCModel* child)
{
    jassert (child != nullptr && child != this);
    children.add (child);
}

void CorvaneOSCModel::addParameter (const juce::String& name, const ParameterInfo& info)
{
    // operator[] replaces an existing entry of the same name.
    parameters[name] = info;
}

void CorvaneOSCModel::parameterValueChanged (const juce::String& name, const juce::var& value, int index)
{
    if (oscSender == nullptr)
        return;

    if (const auto* own = findAddress (index))
        oscSender->parameterValueChanged (own->address.toString() + "/" + name, value);
}

void CorvaneOSCModel::sendCommand (const juce::String& text, int index, int connectionId)
{
    if (oscSender == nullptr)
        return;

    if (const auto* own = findAddress (index))
        oscSender->sendCommand (text, own->address, connectionId);
}

const CorvaneOSCModel::ModelNameAndPath* CorvaneOSCModel::findAddress (int index) const
{
    // The pointer points into addresses, so addModelAddress can invalidate it by growing the
    // vector.
    for (const auto& entry : addresses)
        if (entry.index == index)
            return &entry;

    return nullptr;
}

void CorvaneOSCModel::removeFromReceiver()
{
    if (oscReceiver == nullptr)
        return;

    // The receiver removes one entry per call, and the model has one entry per address: remove
    // them all, so that no entry is left pointing at a model that is gone.
    for (size_t i = 0; i < addresses.size(); ++i)
        oscReceiver->removeListener (this);
}
} // namespace corvane::network
