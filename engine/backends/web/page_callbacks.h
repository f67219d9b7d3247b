// Callbacks that the page's script answers later, by an id handed to it with the call: each is taken back
// once, and an id that is answered twice, or never given, does nothing.
#pragma once

#include <functional>
#include <map>
#include <utility>

namespace engine::page {

template <typename... Args>
class PageCallbacks {
public:
    // Keeps `onDone` and gives the id to pass to the script.
    int add(std::function<void(Args...)> onDone)
    {
        const int id = ++m_nextId;
        m_waiting.emplace(id, std::move(onDone));
        return id;
    }

    // Runs, and forgets, the callback kept under `id`.
    void answer(int id, Args... args)
    {
        const auto it = m_waiting.find(id);
        if (it == m_waiting.end())
            return;
        auto onDone = std::move(it->second);
        m_waiting.erase(it);
        if (onDone)
            onDone(args...);
    }

private:
    std::map<int, std::function<void(Args...)>> m_waiting;
    int m_nextId { 0 };
};

} // namespace engine::page
