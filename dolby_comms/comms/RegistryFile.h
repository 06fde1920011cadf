#pragma once

#include <optional>
#include <string>

namespace Dolby
{
namespace Comms
{

/** The small file that holds the stored renderer endpoint as text, "renderer-endpoint" in the folder
    "dolby-comms" of the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config). */
class RegistryFile
{
public:
    static constexpr const char* folderName = "dolby-comms";
    static constexpr const char* fileName = "renderer-endpoint";
    static constexpr std::size_t maxSize = 4096;

    /** The folder from the environment, created when missing; none when there is no usable
        configuration folder (HOME unset or not a folder). */
    static std::optional<std::string> Folder();

    /** The stored text of the file in the folder; none when there is no file. A file that is no
        regular file, is a link, is larger than maxSize or cannot be read fails with a runtime error. */
    static std::optional<std::string> Read (const std::string& folder);

    /** Replaces the file in the folder with the text, whole: written beside it and renamed into place.
        Fails with a runtime error. */
    static void Write (const std::string& folder, const std::string& text);
};

} // namespace Comms
} // namespace Dolby
