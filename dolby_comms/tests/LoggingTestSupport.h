/*
 * Shared helpers for the logging tests: a fixture that resets the logging configuration before and
 * after each test, a capture that redirects a standard stream's descriptor into a temporary file
 * while it lives, and a scratch folder maker.
 */
#pragma once

#include "logging/Configurator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace Dolby::Comms_Logging::test
{
/** Every test starts from and leaves the initial configuration. */
class Logging : public ::testing::Test
{
protected:
    void SetUp() override { resetManager(); }
    void TearDown() override { resetManager(); }
};

/** Captures what the process writes to a standard stream (1 or 2) while it lives. */
class StreamCapture
{
public:
    // Flushes first so output buffered earlier stays out of the capture, and keeps a duplicate of
    // the descriptor for restoring it.
    explicit StreamCapture (int stream)
        : descriptor (stream)
    {
        flushAll();
        saved = ::dup (descriptor);
        file = std::tmpfile();
        ::dup2 (::fileno (file), descriptor);
    }
    ~StreamCapture()
    {
        // Flushes again so everything written during the capture reaches the file before the
        // descriptor is restored.
        flushAll();
        ::dup2 (saved, descriptor);
        ::close (saved);
        std::fclose (file);
    }
    std::string text()
    {
        // Rereads the whole file from the start, so repeated calls each answer everything captured
        // so far.
        flushAll();
        std::string captured;
        std::rewind (file);
        char chunk[512];
        for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), file)) > 0;)
            captured.append (chunk, n);
        return captured;
    }

private:
    static void flushAll()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush (stdout);
        std::fflush (stderr);
    }

    int descriptor;
    int saved;
    std::FILE* file;
};

struct StderrCapture : StreamCapture
{
    StderrCapture()
        : StreamCapture (2)
    {
    }
};

struct StdoutCapture : StreamCapture
{
    StdoutCapture()
        : StreamCapture (1)
    {
    }
};

inline std::filesystem::path temporaryFolder()
{
    // The process id plus rand keeps folders of separate runs apart.
    auto folder = std::filesystem::temp_directory_path() /
                  ("dolby_comms_logging_" + std::to_string (::getpid()) + "_" + std::to_string (std::rand()));
    std::filesystem::create_directories (folder);
    return folder;
}
} // namespace Dolby::Comms_Logging::test
