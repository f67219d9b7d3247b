// The whole nginx configuration that the tests and benchmarks run Debian's nginx with: the repository's
// tools/server/nginx/numbrook.conf over an export folder, on a loopback port, with every path nginx writes
// (pid, logs, temporary files) in a folder of the caller's, so that it runs without root.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testing_support {

// A loopback port that was free a moment ago, for nginx to listen on (it cannot be told to pick one itself).
inline int freeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t size = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    close(fd);
    return ntohs(addr.sin_port);
}

// The nginx program, or empty when it is not installed.
inline std::string nginxProgram()
{
    for (const char* path : { "/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx" })
        if (access(path, X_OK) == 0)
            return path;
    return "";
}

// nginx listens with `deferred`: a connection reaches a worker once its request has come, as numbrook-server
// has it, so that the benchmark compares the servers and not their listening.
inline std::string nginxConfig(const std::string& workDir, const std::string& exportDir, int port, int workers)
{
    return "worker_processes " + std::to_string(workers) + ";\n"
           "daemon off;\n"
           "pid " + workDir + "/nginx.pid;\n"
           "error_log " + workDir + "/error.log;\n"
           "events { worker_connections 4096; }\n"
           "http {\n"
           "    include /etc/nginx/mime.types;\n"
           "    default_type application/octet-stream;\n"
           "    access_log " + workDir + "/access.log;\n"
           "    client_body_temp_path " + workDir + "/body;\n"
           "    proxy_temp_path " + workDir + "/proxy;\n"
           "    fastcgi_temp_path " + workDir + "/fastcgi;\n"
           "    uwsgi_temp_path " + workDir + "/uwsgi;\n"
           "    scgi_temp_path " + workDir + "/scgi;\n"
           "    server {\n"
           "        listen 127.0.0.1:" + std::to_string(port) + " deferred;\n"
           "        root " + exportDir + ";\n"
           "        include " NUMBROOK_SOURCE_DIR "/tools/server/nginx/numbrook.conf;\n"
           "    }\n"
           "}\n";
}

// The arguments that run nginx on that configuration in the foreground.
inline std::vector<std::string> nginxArguments(const std::string& workDir)
{
    return { "-e", workDir + "/error.log", "-p", workDir, "-c", workDir + "/nginx.conf" };
}

} // namespace testing_support
