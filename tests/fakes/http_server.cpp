/*
 * Runs the loopback test server: the constructor binds and listens, and an accept thread starts
 * one worker thread per connection that runs Serve. Serve reads the request head, records it and
 * looks up the reply for its path under the mutex, then answers as the reply's mode asks, applying
 * ETag revalidation, delays, the test's gate, pacing and filler bytes. The destructor sets stop_,
 * shuts down open client sockets and wakes every WaitForStop, so delayed or stalled workers end
 * before their threads are joined. mutex_ guards the replies, recorded requests, answer counts and
 * client list.
 */
#include "tests/fakes/http_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Reason phrase for the status line; codes not listed, such as 304, get "Status".
const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

bool SendAll(SOCKET s, const char* data, size_t size)
{
    while (size > 0) {
        // At most 1 MiB goes to each send call, so the length always fits send's int parameter.
        int chunk = int(std::min<size_t>(size, 1 << 20));
        int sent = send(s, data, chunk, 0);
        // Zero or an error means the client has gone; the caller stops sending.
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// `count` filler bytes, sent a block at a time; stops when the client has gone.
bool SendFiller(SOCKET s, std::uint64_t count)
{
    // One shared megabyte of 'x', made on first use; a count of 2.5 MiB goes out as 1 MiB, 1 MiB,
    // then 0.5 MiB.
    static const std::string filler(1 << 20, 'x');
    while (count > 0) {
        size_t chunk = size_t(std::min<std::uint64_t>(count, filler.size()));
        if (!SendAll(s, filler.data(), chunk))
            return false;
        count -= chunk;
    }
    return true;
}

// The path is the second space-separated field of the request line: "GET /a.swf HTTP/1.0" gives
// "/a.swf", query string included.
std::string RequestPath(const std::string& head)
{
    size_t start = head.find(' ');
    if (start == std::string::npos)
        return {};
    size_t end = head.find(' ', start + 1);
    // Without a second space, the path runs to the end of the head.
    return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The value of a request header (the name matched without regard to case); empty when absent.
std::string HeaderValue(const std::string& head, std::string_view name)
{
    // Each header line starts right after a CRLF, so the request line itself is never matched.
    for (size_t line = head.find("\r\n"); line != std::string::npos; line = head.find("\r\n", line + 2)) {
        const size_t start = line + 2;
        // The name must be followed directly by a colon, so a request for "ETag" does not match a
        // header named "ETag-Extra"; the size check keeps that colon index inside the string.
        if (head.size() - start > name.size() && head[start + name.size()] == ':' &&
            _strnicmp(head.c_str() + start, name.data(), name.size()) == 0) {
            // Leading spaces are skipped and the value runs to the line's CRLF; a line with
            // nothing after the colon gives an empty value.
            const size_t value = head.find_first_not_of(' ', start + name.size() + 1);
            const size_t end = head.find("\r\n", start);
            return value == std::string::npos || value >= end ? std::string() : head.substr(value, end - value);
        }
    }
    return {};
}

}  // namespace

TestHttpServer::TestHttpServer(unsigned short port)
{
    WSADATA wsa;
    // Every server starts Winsock itself, and its destructor balances this with WSACleanup.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    address.sin_port = htons(port);
    int length = sizeof address;
    // If bind, listen or getsockname fails, port_ stays 0 and Listening() is false; accept then
    // fails at once and the accept loop ends.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(s, SOMAXCONN) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
    listener_ = s;
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Shutting the client sockets wakes workers blocked in recv or send; each worker still
        // closes its own socket.
        for (auto client : clients_)
            shutdown(SOCKET(client), SD_BOTH);
    }
    stopping_.notify_all();
    // Closing the listener makes accept fail, which ends AcceptLoop so the acceptor can be joined.
    closesocket(SOCKET(listener_));
    acceptor_.join();
    // Workers are joined after the acceptor, so no new worker can be added while this loop runs.
    for (auto& worker : workers_)
        worker.join();
    WSACleanup();
}

std::string TestHttpServer::Host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string TestHttpServer::Url(std::string_view path) const
{
    return "http://" + Host() + std::string(path);
}

void TestHttpServer::Set(std::string path, HttpReply reply)
{
    std::lock_guard lock(mutex_);
    // Replaces any earlier reply for the path; only connections that look the path up afterwards
    // see it.
    replies_[std::move(path)] = std::move(reply);
}

std::vector<std::string> TestHttpServer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int TestHttpServer::AnswersSent(std::string_view path) const
{
    std::lock_guard lock(mutex_);
    auto found = answersSent_.find(path);
    return found == answersSent_.end() ? 0 : found->second;
}

int TestHttpServer::RequestCount(std::string_view path) const
{
    std::lock_guard lock(mutex_);
    // Counts every recorded head with this path, including those that got a 404 and those closed
    // without an answer.
    return int(std::count_if(requests_.begin(), requests_.end(),
                             [&](const std::string& head) { return RequestPath(head) == path; }));
}

bool TestHttpServer::WaitForStop(unsigned ms)
{
    std::unique_lock lock(mutex_);
    // True as soon as stop_ is set, false once ms pass; the predicate also covers spurious
    // wake-ups.
    return stopping_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void TestHttpServer::AcceptLoop()
{
    for (;;) {
        SOCKET client = accept(SOCKET(listener_), nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        // stop_ is checked under the lock, so a connection accepted during shutdown, which the
        // destructor's shutdown pass missed, is closed here instead of getting a worker.
        std::lock_guard lock(mutex_);
        if (stop_) {
            closesocket(client);
            return;
        }
        clients_.push_back(client);
        workers_.emplace_back([this, client] { Serve(client); });
    }
}

void TestHttpServer::Serve(unsigned long long clientWord)
{
    SOCKET client = SOCKET(clientWord);
    std::string head;
    char buffer[4096];
    // Reads until the blank line ending the head, or 64 KiB; a head cut off by the client closing
    // is still recorded and served.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 64 * 1024) {
        int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        head.append(buffer, size_t(got));
    }
    HttpReply reply;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
        auto found = replies_.find(RequestPath(head));
        if (found != replies_.end()) {
            reply = found->second;
        } else {
            reply.status = 404;
            reply.body = "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>";
        }
    }
    // Revalidation: a matching If-None-Match turns any configured reply into a 304 with no body
    // and no Content-Length, since size becomes 0 and announcedSize is kUnannounced.
    if (!reply.etag.empty() && HeaderValue(head, "If-None-Match") == reply.etag) {
        reply.status = 304;
        reply.body.clear();
        reply.streamedSize = 0;
        reply.announcedSize = HttpReply::kUnannounced;
    }
    // The delay comes first, then the gate is polled every 5 ms; a stop during either skips the
    // answer altogether.
    bool stopping = reply.delayMs > 0 && WaitForStop(reply.delayMs);
    while (!stopping && reply.gate && !*reply.gate)
        stopping = WaitForStop(5);
    if (!stopping) {
        switch (reply.mode) {
        case HttpReply::Mode::Stall:
            WaitForStop(INFINITE);
            break;
        case HttpReply::Mode::CloseWithoutAnswer:
            break;
        case HttpReply::Mode::Answer:
        case HttpReply::Mode::CutShort: {
            // For example, a 10-byte body with streamedSize 1000 gives size 1000: the body, then
            // 990 filler bytes.
            const std::uint64_t size = std::max<std::uint64_t>(reply.body.size(), reply.streamedSize);
            const std::uint64_t announced = reply.announcedSize.value_or(size);
            std::string header =
                "HTTP/1.0 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                "\r\nContent-Type: text/html\r\n" + (reply.etag.empty() ? "" : "ETag: " + reply.etag + "\r\n") +
                (reply.contentEncoding.empty() ? "" : "Content-Encoding: " + reply.contentEncoding + "\r\n") +
                (announced == HttpReply::kUnannounced ? "" : "Content-Length: " + std::to_string(announced) + "\r\n") +
                "Connection: close\r\n\r\n";
            // CutShort sends half: with size 1000 the header announces 1000 but only 500 bytes
            // follow.
            const std::uint64_t sent = reply.mode == HttpReply::Mode::CutShort ? size / 2 : size;
            // The bytes sent come from the body first; whatever remains is filler.
            const size_t fromBody = size_t(std::min<std::uint64_t>(sent, reply.body.size()));
            bool whole = SendAll(client, header.data(), header.size());
            if (reply.bytesPerSecond > 0) {
                // Paced: a block, then the time the line would take to carry it.
                constexpr size_t kBlock = 8192;
                // For example, 16384 bytes per second gives 500 ms after each 8192-byte block;
                // only the body is paced, the filler goes at full speed.
                const unsigned blockMs = unsigned(kBlock * 1000ull / reply.bytesPerSecond);
                for (size_t at = 0; whole && at < fromBody; at += kBlock) {
                    whole = SendAll(client, reply.body.data() + at, std::min(kBlock, fromBody - at)) &&
                            !WaitForStop(blockMs);
                }
            } else {
                whole = whole && SendAll(client, reply.body.data(), fromBody);
            }
            // Counted only when the header, body and filler all went out whole, so a CutShort
            // answer counts once its half is sent.
            if (whole && SendFiller(client, sent - fromBody)) {
                std::lock_guard lock(mutex_);
                ++answersSent_[RequestPath(head)];
            }
            break;
        }
        }
    }
    // Half-closing the sending side marks the end of the body for a reply without Content-Length
    // before the socket is closed.
    shutdown(client, SD_SEND);
    {
        std::lock_guard lock(mutex_);
        // The socket is removed before it is closed, so the destructor never shuts down a handle
        // that is already closed.
        clients_.erase(std::find(clients_.begin(), clients_.end(), clientWord));
    }
    closesocket(client);
}
