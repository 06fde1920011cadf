#pragma once

#include <juce_core/juce_core.h>

#include <exception>

namespace corvane::network
{
/** The exception that the peer codecs throw when a message does not fit its buffer or a received
    message is shorter or otherwise malformed than its attributes require. */
class CorvaneNetworkException : public std::exception
{
public:
    /** Text thrown by an encoder that would write past the end of its buffer. */
    static constexpr const char* streamTooSmall = "stream too small for writing data";

    /** Text thrown by a decoder that would read past the end of the received data. */
    static constexpr const char* notEnoughData = "stream has not enough data to read";

    explicit CorvaneNetworkException (const juce::String& text);

    /** The exception's text. */
    const juce::String& getText() const noexcept { return text; }

    const char* what() const noexcept override;

private:
    juce::String text;
    std::string utf8;
};
} // namespace corvane::network
