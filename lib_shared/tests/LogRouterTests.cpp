#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

// The destination added last takes the lines; removing one, in any order, gives them back to the
// latest of those still there.
TEST (LogRouter, TheLatestDestinationStillThereTakesTheLines)
{
    auto first = std::make_unique<corvane::test::LogCapture>();
    auto second = std::make_unique<corvane::test::LogCapture>();
    juce::Logger::writeToLog ("one");
    EXPECT_TRUE (first->lines().isEmpty()) << first->all();

    first.reset();
    juce::Logger::writeToLog ("two");

    auto third = std::make_unique<corvane::test::LogCapture>();
    juce::Logger::writeToLog ("three");

    const auto thirdLines = third->lines();
    third.reset();
    juce::Logger::writeToLog ("four");

    EXPECT_EQ (second->lines(), juce::StringArray ({"one", "two", "four"}));
    EXPECT_EQ (thirdLines, juce::StringArray ({"three"}));
}
