// The one source of the targets that build the shared precompiled headers (cmake/BuildSpeed.cmake):
// compiling it compiles the header, which CMake includes ahead of it. It holds no code.
