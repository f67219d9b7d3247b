// Raw HTTP/1.1 exchanges for the server tests: bytes as they are, from a chosen loopback source address.
#pragma once

#include "tests/support/loopback_connect.h"

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

// Sends `request` whole and gives back everything that comes until the server closes or `limit` passes.
std::string rawExchange(int port, const std::string& request, const std::string& source = "127.0.0.1",
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

// Reads what comes on `fd` until the server closes or `limit` passes.
std::string readUntilClosed(int fd, std::chrono::milliseconds limit);

// The status codes of the answers in `answers`, in order, each answer framed by its Content-Length.
std::vector<int> statusesOf(const std::string& answers);

} // namespace testing_support
