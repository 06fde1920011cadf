#pragma once

#include "osc/CorvaneOSCReceiver.h"
#include "osc/CorvaneOSCSender.h"

#include <map>
#include <vector>

namespace corvane::network
{
/** The base of a model that remote peers control by OSC.

    A model answers at one or more OSC addresses, each with an index that tells the model which
    of its instances is meant. It answers info with its parameters (or, without parameters, with
    the names of its child models), applies set to a parameter and publishes the new value
    through the sender, and hands get to sendOSCUpdate. Subclasses decide what a parameter
    change does and what an update sends. Use it on the message thread.
*/
class CorvaneOSCModel : public CorvaneOSCReceiver::ListenerWithOSCAddress
{
public:
    /** One address the model answers at, the index it stands for and the name it is known by. */
    struct ModelNameAndPath
    {
        juce::OSCAddress address;
        int index = 0;
        juce::String name;
    };

    /** What a peer learns about a parameter: its id, its range and default, and a description
        such as its unit. */
    struct ParameterInfo
    {
        int parameterId = 0;
        juce::var minimum;
        juce::var maximum;
        juce::var defaultValue;
        juce::String text;
    };

    /** Parameters by name, in name order. */
    using ParameterMap = std::map<juce::String, ParameterInfo>;

    /** Creates a model without addresses and parameters. */
    CorvaneOSCModel();

    /** Creates a model with the given parameters. */
    explicit CorvaneOSCModel (ParameterMap parameters);

    /** Removes the model from its receiver. */
    ~CorvaneOSCModel() override;

    /** Reacts to a command for one of the model's addresses (see the class comment). */
    void netMessageReceived (const CorvaneRemoteCommand& command, int index, int connectionId) override;

    /** Sends the current state of an instance in answer to get; the base sends nothing. */
    virtual void sendOSCUpdate (int index, int connectionId);

    /** Sets the sender that the model's answers and changes go through (or none). */
    virtual void setOSCSender (CorvaneOSCSender* sender);

    /** Sets the receiver and registers every address of the model with it (or none). */
    virtual void setOSCReceiver (CorvaneOSCReceiver* receiver);

    /** Applies a requested parameter change and returns the value that took effect; the base
        returns the value unchanged. */
    virtual juce::var handleParameterChangeRequest (int parameterId, int index, const juce::var& value);

    /** Answers info: one info message per parameter at the model's address of that index, or,
        without parameters, the name of every child at each of the child's addresses. */
    virtual void handleInfoRequest (const CorvaneRemoteCommand& command, int index, int connectionId);

    /** Adds an address the model answers at; registers it with the receiver when one is set. */
    void addModelAddress (const juce::OSCAddress& path, const juce::String& name, int index);

    /** Adds a child model (not owned) whose names info reports. */
    void addChild (CorvaneOSCModel* child);

    /** Adds or replaces a parameter. */
    void addParameter (const juce::String& name, const ParameterInfo& info);

    /** Queues a parameter's new value at the sender, under the model's address of that index. */
    void parameterValueChanged (const juce::String& name, const juce::var& value, int index);

    /** Sends a text command from the model's address of that index to a connection. */
    void sendCommand (const juce::String& text, int index, int connectionId);

    /** The addresses the model answers at. */
    const std::vector<ModelNameAndPath>& getModelAddresses() const noexcept { return addresses; }

protected:
    /** The model's address of that index, or null. */
    const ModelNameAndPath* findAddress (int index) const;

    CorvaneOSCSender* oscSender = nullptr;
    CorvaneOSCReceiver* oscReceiver = nullptr;

private:
    void removeFromReceiver();

    std::vector<ModelNameAndPath> addresses;
    ParameterMap parameters;
    juce::Array<juce::WeakReference<CorvaneOSCModel>> children;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CorvaneOSCModel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneOSCModel)
};
} // namespace corvane::network
