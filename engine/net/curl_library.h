// libcurl, loaded on first use rather than at start-up: it and the two dozen libraries it brings cost
// start-up time and memory, and a launch needs them only for its one background request.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// The libcurl functions the HTTP client calls, resolved from the shared library.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    curl_version_info_data* (*version_info)(CURLversion age);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* easy);
    const char* (*easy_strerror)(CURLcode code);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* numfds);
    CURLMcode (*multi_wakeup)(CURLM* multi);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    CURLMcode (*multi_cleanup)(CURLM* multi);

    // Loads and initialises libcurl once per process, from any thread; it stays loaded until the process ends.
    // Null when it cannot be loaded, is older than the client needs or fails to start; `error` then says why.
    static const CurlLibrary* get(std::string& error);
};

} // namespace engine
