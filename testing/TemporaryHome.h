#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace corvane::test
{
/** Points HOME at a fresh temporary folder for its lifetime, so that nothing a test does reaches
    the real user's files (JUCE derives its user folders from HOME). Restores HOME afterwards and
    deletes the folder. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome();
    ~ScopedTemporaryHome();

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};

/** GoogleTest fixture whose tests run with HOME in a temporary folder. */
class TemporaryHomeTest : public ::testing::Test
{
protected:
    const juce::File& home() const noexcept { return temporaryHome.getFolder(); }

private:
    ScopedTemporaryHome temporaryHome;
};
} // namespace corvane::test
