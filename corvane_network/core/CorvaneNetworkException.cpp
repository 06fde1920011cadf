/*
 * Keeps the text twice: as given for getText, and as a UTF-8 std::string whose buffer what()
 * returns.
 */
#include "core/CorvaneNetworkException.h"

namespace corvane::network
{
CorvaneNetworkException::CorvaneNetworkException (const juce::String& t)
    : text (t)
    , utf8 (t.toStdString())
{
}

const char* CorvaneNetworkException::what() const noexcept
{
    return utf8.c_str();
}
} // namespace corvane::network
