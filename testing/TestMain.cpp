// GoogleTest entry point for every test executable of the project.
//
// The main thread becomes JUCE's message thread for the whole run, so tests can post work to it
// and pump it with corvane::test::pumpUntil(). JUCE is initialised in a test environment rather
// than before InitGoogleTest so that listing tests (which CTest does) touches nothing of JUCE.
// HOME points at a temporary folder for the whole run, so that nothing a test does (nor anything
// JUCE or a system library caches there) reaches the real user's files. A test that makes the
// application quit stops JUCE's message loop; it is started again after that test, so the tests
// of one process stay independent of their order. The log router becomes JUCE's logger before
// anything runs, so that the tests' log captures never replace JUCE's logger while a thread logs.

#include "MessagePump.h"
#include "TemporaryHome.h"
#include "logging/LogRouter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <memory>

namespace
{
/** A write to a pipe or socket whose reader has gone fails with EPIPE in the writer, where the
    code under test handles it, instead of ending the whole test binary. A handler rather than
    SIG_IGN: the programs that tests start get the default action back when they are executed. */
void returnEpipeInsteadOfDying()
{
    struct sigaction action
    {
    };
    action.sa_handler = [] (int) {};
    sigemptyset (&action.sa_mask);
    sigaction (SIGPIPE, &action, nullptr);
}

class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<corvane::test::ScopedTemporaryHome>();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // Give callbacks that objects posted while being destroyed a chance to run before JUCE
        // goes away, so no message outlives the message manager.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        initialiser.reset();
        home.reset();
    }

private:
    std::unique_ptr<corvane::test::ScopedTemporaryHome> home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

class MessageLoopRestarter final : public ::testing::EmptyTestEventListener
{
public:
    // Called once the test's fixture is gone, so nothing of it sees the loop running again.
    void OnTestEnd (const ::testing::TestInfo&) override { corvane::test::restartMessageLoopAfterQuit(); }
};
} // namespace

int main (int argc, char** argv)
{
    shared::LogRouter::install();
    returnEpipeInsteadOfDying();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    ::testing::UnitTest::GetInstance()->listeners().Append (new MessageLoopRestarter());
    return RUN_ALL_TESTS();
}
