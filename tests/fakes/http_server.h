// A small HTTP server on loopback for tests: serves chosen replies per path, records every raw
// request, and can misbehave on purpose (delay, stall, cut a body short, close without answering).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct HttpReply {
    enum class Mode {
        Answer,              // status line, headers, body
        Stall,               // read the request, then never answer (until the server stops)
        CloseWithoutAnswer,  // read the request, then close the connection
        CutShort,            // announce the whole body, send its first half, close
    };
    Mode mode = Mode::Answer;
    int status = 200;
    std::string body;
    unsigned delayMs = 0;  // waited before the reply starts
    // When larger than the body: the size the answer announces and sends, the body followed by
    // 'x' bytes made while sending, so a test can serve far more than it could hold.
    std::uint64_t streamedSize = 0;
    // The Content-Length announced: by default the size sent; kUnannounced sends none (the body
    // ends where the connection does); any other value is announced whatever is sent.
    static constexpr std::uint64_t kUnannounced = ~0ull;
    std::optional<std::uint64_t> announcedSize;
    // When nonzero: the body is sent at this pace, a block every few milliseconds (a slow line).
    unsigned bytesPerSecond = 0;
    // When set: sent as the ETag, and a request whose If-None-Match names it is answered 304
    // without a body.
    std::string etag;
    // When set: sent as the Content-Encoding (the body is given already encoded).
    std::string contentEncoding;
    // When set: the reply waits until the test opens the gate (after delayMs), so the order of
    // answers is the test's, not the machine's.
    std::shared_ptr<std::atomic<bool>> gate;
};

class TestHttpServer {
public:
    // Listens on 127.0.0.1 at the port, or at a free one; Listening() tells whether it could.
    explicit TestHttpServer(unsigned short port = 0);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool Listening() const { return port_ != 0; }
    unsigned short Port() const { return port_; }
    std::string Host() const;                      // "127.0.0.1:port"
    std::string Url(std::string_view path) const;  // "http://127.0.0.1:port" + path
    // Unconfigured paths answer 404 with a small HTML body.
    void Set(std::string path, HttpReply reply);
    std::vector<std::string> Requests() const;  // raw request heads, in arrival order
    int RequestCount(std::string_view path) const;
    int AnswersSent(std::string_view path) const;  // answers sent whole so far

private:
    void AcceptLoop();
    void Serve(unsigned long long client);
    bool WaitForStop(unsigned ms);  // true when the server is stopping

    unsigned long long listener_ = ~0ull;
    unsigned short port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
    std::map<std::string, HttpReply, std::less<>> replies_;
    std::vector<std::string> requests_;
    std::map<std::string, int, std::less<>> answersSent_;  // by path
    std::vector<unsigned long long> clients_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};
