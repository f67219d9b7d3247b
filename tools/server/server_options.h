// The options of numbrook-server and its usage text.
#pragma once

#include "tools/server/question_server.h"

#include <string>
#include <vector>

namespace server {

struct ServerOptions {
    std::string bankDir;
    std::string host { "127.0.0.1" };
    int port { 8080 };
    std::string exportDir;
    std::string webDir;
    ServerLimits limits;
    bool help { false };
};

// The defaults, with `bankDir` as the bank folder.
ServerOptions defaultServerOptions(const std::string& bankDir);

// False with a message in `error` when an option is unknown or its value is not usable.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& out, std::string& error);

std::string serverUsage(const std::string& defaultBankDir);

} // namespace server
