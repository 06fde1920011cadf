#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test
{
/** The handshake limit that tests give a renderer link: a busy machine may hold a renderer
    stand-in back for longer than the link's own limit. A test of the limit itself keeps the link's. */
constexpr unsigned generousHandshakeLimitMs = 30000;

/** A renderer stand-in on 127.0.0.1 with a port of the system's choosing. Each accepted connection
    runs the next script given with addScript (or, when none is left, the default script: unless
    the constructor names another, wait for HELLO, answer CLIENT_ID), then keeps reading until the client closes.
   Everything a client sends is recorded per connection. */
class ScriptedRendererServer
{
public:
    struct Step
    {
        enum class Kind
        {
            awaitFrame,   // read until a frame of the type has arrived
            send,         // send the bytes
            sendBytewise, // send the bytes one at a time
            close,        // close the connection
            stopReading,  // read nothing more; keep the connection open
            pause         // wait the milliseconds
        };
        Kind kind;
        std::string text; // frame type or bytes
        int milliseconds = 0;
    };
    using Script = std::vector<Step>;

    static Step awaitFrame (const std::string& type) { return {Step::Kind::awaitFrame, type}; }
    static Step send (const std::string& bytes) { return {Step::Kind::send, bytes}; }
    static Step sendBytewise (const std::string& bytes) { return {Step::Kind::sendBytewise, bytes}; }
    static Step close() { return {Step::Kind::close, {}}; }
    static Step stopReading() { return {Step::Kind::stopReading, {}}; }
    static Step pause (int ms) { return {Step::Kind::pause, {}, ms}; }

    /** Wait for HELLO, answer CLIENT_ID 1. */
    static Script handshake();

    /** A small receive buffer makes a client that writes to a connection that is not read stall soon. */
    explicit ScriptedRendererServer (int receiveBufferBytes = 0);

    /** Listens on the loopback address and port given (0: the system's choice), so two renderers
        can share a port on two addresses, as renderers on two hosts do. `defaultScript` is run by
        every connection once the added scripts are used up. */
    ScriptedRendererServer (const std::string& host, int port, Script defaultScript = handshake());
    ~ScriptedRendererServer();

    int port() const { return listeningPort; }

    void addScript (Script script);

    /** Waits until at least count connections were accepted. */
    bool waitForConnections (std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds (10));

    /** Waits until connection index (0 = first) has sent a frame of the type; answers its bytes. */
    bool waitForFrame (std::size_t connection, const std::string& type, std::string& frameBytes,
                       std::chrono::milliseconds timeout = std::chrono::seconds (10));

    /** Waits until the client has closed connection index. */
    bool waitForClientClose (std::size_t connection, std::chrono::milliseconds timeout = std::chrono::seconds (10));

    /** The complete frames connection index has sent so far, in order. */
    std::vector<std::string> frames (std::size_t connection);

    /** Their types. */
    std::vector<std::string> frameTypes (std::size_t connection);

    std::size_t connectionCount();

private:
    struct Connection
    {
        int descriptor = -1;
        std::string received;
        bool clientClosed = false;
        std::thread thread;
    };

    void listen (const std::string& host, int port, int receiveBufferBytes);
    void acceptLoop();
    void runConnection (std::size_t index, Script script);
    bool readSome (std::size_t index);
    bool hasFrameUnlocked (std::size_t index, const std::string& type, std::string* frameBytes);
    template <typename Predicate> bool waitUntil (std::chrono::milliseconds timeout, Predicate predicate);

    int listeningDescriptor = -1;
    int listeningPort = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Script> scripts;
    Script defaultScript = handshake();
    std::vector<std::unique_ptr<Connection>> connections;
    bool stopping = false;
    std::thread acceptThread;
};
} // namespace corvane::test
