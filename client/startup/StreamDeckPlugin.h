#pragma once

/** The client's Stream Deck plug-in: its folder name in the Stream Deck application's plug-ins
    folder and the installer file in the client's bundle resources. */
inline constexpr const char* VEXA_STREAM_DECK_PLUGIN_NAME = "com.corvane.vexa.sdPlugin";
inline constexpr const char* VEXA_STREAM_DECK_PLUGIN_INSTALLER_NAME = "com.corvane.vexa.streamDeckPlugin";
