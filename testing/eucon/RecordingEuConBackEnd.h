#pragma once

#include "EuCon/EuConBackEnd.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

class EuProcessor;
class EuPrimitiveControl;

namespace corvane::test
{
/** A EuCon back end for tests: it records every call of the client with its arguments, words
    table entries with two decimals ("%.2f") and plays the surface: it sets a primitive's
    current value and reports the change to the processor from a thread of its own.
*/
class RecordingEuConBackEnd : public EuConBackEnd
{
public:
    /** One recorded call. */
    struct Call
    {
        EuCommon* object = nullptr;
        std::string method;
        std::vector<EuConArgument> arguments;

        long long integer (size_t index) const;
        double number (size_t index) const;
        tEuString text (size_t index) const;
        EuCommon* objectArgument (size_t index) const;
    };

    /** A value the surface sets: a number or a text. */
    using SurfaceValue = std::variant<float, tEuString>;

    ~RecordingEuConBackEnd() override;

    int onCall (const EuConCall& call) override;
    tEuString formatEntry (float value, int decimals) override;

    /** What EuConManager::Initialize gets back (0: ready). */
    void setInitializeResult (int result);

    /** Every call so far, in order. */
    std::vector<Call> getCalls() const;

    /** The calls of one method, optionally only those made on `object`. */
    std::vector<Call> callsTo (const std::string& method, const EuCommon* object = nullptr) const;

    void clearCalls();

    /** Calls of these methods are answered but not kept (for tests that build large value tables,
        whose entries would fill the record). */
    void skipRecording (std::set<std::string> methods);

    /** On a new thread, for each value in order: finds the control `controlId` of the processor
        (and in an array its member `memberId`), sets its primitive `primitiveId` to the value and
        calls OnPrimitiveCallback with event 43. Returns at once; joinSurface() waits for the end. */
    void changeFromSurface (EuProcessor& processor, unsigned int controlId, unsigned int memberId,
                            unsigned int primitiveId, std::vector<SurfaceValue> values);

    /** Runs `action` once, on the calling thread, when the next call of `method` arrives (before
        the call returns to the client). */
    void whenCalled (const std::string& method, std::function<void()> action);

    /** Waits until every surface thread has finished. */
    void joinSurface();

    /** The primitive the surface would change, or null. */
    static EuPrimitiveControl* findPrimitive (EuProcessor& processor, unsigned int controlId, unsigned int memberId,
                                              unsigned int primitiveId);

private:
    mutable std::mutex lock;
    std::vector<Call> calls;
    std::set<std::string> skipped;
    int initializeResult = 0;
    std::vector<std::thread> surfaceThreads;
    std::string triggerMethod;
    std::function<void()> triggerAction;
};
} // namespace corvane::test
