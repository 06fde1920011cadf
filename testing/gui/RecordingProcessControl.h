#pragma once

#include "platform/ProcessControl.h"

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** A process layer for tests of the client's service handling: it reports a bundle and a pid
    the test chooses and records every launch and termination instead of doing them, so that no
    real process is ever started or signalled. Shared with the test through a shared pointer to
    its record. */
class RecordingProcessControl : public ProcessControl
{
public:
    struct Record
    {
        juce::File bundle;           ///< what getOwnBundle reports
        int runningPid = 0;          ///< what getProcessID reports for every name
        juce::StringArray launches;  ///< "<bundle path>|<arguments>" per launch
        juce::Array<int> terminated; ///< every pid given to terminateProcess
    };

    explicit RecordingProcessControl (std::shared_ptr<Record> recordToUse)
        : record (std::move (recordToUse))
    {
    }

    juce::File getOwnBundle() override { return record->bundle; }
    int getProcessID (juce::StringRef) override { return record->runningPid; }

    int terminateProcess (int pid) override
    {
        record->terminated.add (pid);
        return 0;
    }

    bool launchApp (juce::StringRef path, bool, juce::StringRef arguments, bool) override
    {
        record->launches.add (juce::String (path) + "|" + juce::String (arguments));
        return true;
    }

private:
    std::shared_ptr<Record> record;
};
} // namespace corvane::test
