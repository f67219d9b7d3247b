// Raw HTTP/1.1 exchanges for the server tests: bytes as they are, from a chosen loopback source address.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

// A connection to 127.0.0.1:`port` from `source` (any 127.x.y.z), or -1.
int connectFrom(int port, const std::string& source = "127.0.0.1");

// Sends `request` whole and gives back everything that comes until the server closes or `limit` passes.
std::string rawExchange(int port, const std::string& request, const std::string& source = "127.0.0.1",
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

// Reads what comes on `fd` until the server closes or `limit` passes.
std::string readUntilClosed(int fd, std::chrono::milliseconds limit);

// The status codes of the answers in `answers`, in order, each answer framed by its Content-Length.
std::vector<int> statusesOf(const std::string& answers);

} // namespace testing_support
