/*
 * Every client call passes through onCall under one mutex. onCall records the call unless its
 * method is skipped, answers Initialize with a settable result, and hands over a one-shot trigger.
 * Tests read copies of the record. They drive the client from the surface side with
 * changeFromSurface, whose threads joinSurface collects and joins.
 */
#include "RecordingEuConBackEnd.h"

#include "EuCon/EuControlKnobCellArray.h"
#include "EuCon/EuControlSwitchArray.h"
#include "EuCon/EuPrimitiveControl.h"
#include "EuCon/EuProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace corvane::test
{
// Each accessor throws std::out_of_range for a missing index and std::bad_variant_access when the
// argument holds another type.
long long RecordingEuConBackEnd::Call::integer (size_t index) const
{
    return std::get<long long> (arguments.at (index));
}

double RecordingEuConBackEnd::Call::number (size_t index) const
{
    return std::get<double> (arguments.at (index));
}

tEuString RecordingEuConBackEnd::Call::text (size_t index) const
{
    return std::get<tEuString> (arguments.at (index));
}

EuCommon* RecordingEuConBackEnd::Call::objectArgument (size_t index) const
{
    return std::get<EuCommon*> (arguments.at (index));
}

// Joined here too, because destroying a std::thread that is still joinable calls std::terminate.
RecordingEuConBackEnd::~RecordingEuConBackEnd()
{
    joinSurface();
}

int RecordingEuConBackEnd::onCall (const EuConCall& call)
{
    // The trigger is swapped out under the lock but run after it is released, so the action may
    // call the back end again; the swap also empties triggerAction, making it fire once.
    std::function<void()> action;
    int result = 0;

    {
        std::lock_guard<std::mutex> guard (lock);
        const std::string method (call.method);
        // Only Initialize gets initializeResult; every other method is answered with 0.
        result = method == "EuConManager::Initialize" ? initializeResult : 0;

        if (skipped.count (method) == 0)
            calls.push_back ({call.object, method, call.arguments});

        if (triggerAction != nullptr && method == triggerMethod)
            std::swap (action, triggerAction);
    }

    if (action != nullptr)
        action();

    return result;
}

void RecordingEuConBackEnd::skipRecording (std::set<std::string> methods)
{
    std::lock_guard<std::mutex> guard (lock);
    // Replaces the skipped set rather than extending it; calls already recorded stay.
    skipped = std::move (methods);
}

void RecordingEuConBackEnd::whenCalled (const std::string& method, std::function<void()> action)
{
    std::lock_guard<std::mutex> guard (lock);
    triggerMethod = method;
    triggerAction = std::move (action);
}

// The decimals argument is ignored: 0.5 with any decimals gives "0.50", copied char by char into
// tEuString.
tEuString RecordingEuConBackEnd::formatEntry (float value, int)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.2f", (double) value);
    return tEuString (text, text + std::strlen (text));
}

void RecordingEuConBackEnd::setInitializeResult (int result)
{
    std::lock_guard<std::mutex> guard (lock);
    initializeResult = result;
}

std::vector<RecordingEuConBackEnd::Call> RecordingEuConBackEnd::getCalls() const
{
    std::lock_guard<std::mutex> guard (lock);
    return calls;
}

std::vector<RecordingEuConBackEnd::Call> RecordingEuConBackEnd::callsTo (const std::string& method,
                                                                         const EuCommon* object) const
{
    std::vector<Call> found;

    // Filters a snapshot from getCalls, so the lock is not held while matching; a null object
    // matches calls on any object.
    for (auto& call : getCalls())
        if (call.method == method && (object == nullptr || call.object == object))
            found.push_back (call);

    return found;
}

void RecordingEuConBackEnd::clearCalls()
{
    std::lock_guard<std::mutex> guard (lock);
    calls.clear();
}

EuPrimitiveControl* RecordingEuConBackEnd::findPrimitive (EuProcessor& processor, unsigned int controlId,
                                                          unsigned int memberId, unsigned int primitiveId)
{
    EuControl* control = processor.findControl (controlId);

    // An array control is resolved to its member by memberId first; for other controls memberId is
    // ignored, and null at any step gives null.
    if (auto* keys = dynamic_cast<EuControlSwitchArray*> (control))
        control = keys->getMember (memberId);
    else if (auto* cells = dynamic_cast<EuControlKnobCellArray*> (control))
        control = cells->getCell (memberId);

    return control != nullptr ? control->findPrimitive (primitiveId) : nullptr;
}

void RecordingEuConBackEnd::changeFromSurface (EuProcessor& processor, unsigned int controlId, unsigned int memberId,
                                               unsigned int primitiveId, std::vector<SurfaceValue> values)
{
    auto* primitive = findPrimitive (processor, controlId, memberId, primitiveId);

    // The primitive is looked up once, on the calling thread; the thread captures processor by
    // reference, so it must outlive the thread until joinSurface.
    std::thread surface (
        [&processor, controlId, memberId, primitiveId, primitive, values]
        {
            for (const auto& value : values)
            {
                unsigned short shortValue = 0;

                if (const auto* number = std::get_if<float> (&value))
                {
                    if (primitive != nullptr)
                        primitive->setFromSurface (*number);

                    // The short argument is the float rounded to nearest, so 2.6 gives 3; text
                    // values leave it at 0.
                    shortValue = (unsigned short) std::lround (*number);
                }
                else if (primitive != nullptr)
                {
                    primitive->setFromSurface (std::get<tEuString> (value));
                }

                // The callback is made even when no primitive was found, with a null primitive
                // pointer.
                processor.OnPrimitiveCallback (kEuPrimitiveChanged, 0, controlId, memberId, primitiveId, primitive,
                                               shortValue, nullptr);
            }
        });

    std::lock_guard<std::mutex> guard (lock);
    surfaceThreads.push_back (std::move (surface));
}

void RecordingEuConBackEnd::joinSurface()
{
    std::vector<std::thread> running;

    {
        std::lock_guard<std::mutex> guard (lock);
        // Threads are joined after the lock is released, so a surface thread that reaches onCall
        // meanwhile cannot deadlock the join; threads added during the join wait for the next
        // joinSurface.
        running.swap (surfaceThreads);
    }

    for (auto& thread : running)
        thread.join();
}
} // namespace corvane::test
