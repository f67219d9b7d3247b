// The question file: its shipped copy in the resources and its working copy in the documents directory.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Storage;
}

namespace app {

class Utility;

class QuestionStore {
public:
    static constexpr const char* kFileName = "p1maths.json";

    QuestionStore(const Utility& utility, const engine::Storage& storage) : m_utility(utility), m_storage(storage) {}

    // Makes the working copy from the shipped copy, unless there is one already.
    void seed() const;
    // The working copy, decoded; nothing when it is missing or is not JSON.
    std::optional<nlohmann::json> load() const;
    // The shipped copy, decoded; nothing when it is missing or is not JSON.
    std::optional<nlohmann::json> loadShipped() const;
    // Writes the list over the working copy, all or nothing; false leaves the old copy in place.
    bool rewrite(const nlohmann::json& list) const;
    // The same, and onDone(written) once the new copy is stored for good, so that nothing reports it
    // before a reload would find it.
    void rewrite(const nlohmann::json& list, std::function<void(bool written)> onDone) const;

private:
    std::optional<nlohmann::json> decode(const std::optional<std::string>& text) const;

    const Utility& m_utility;
    const engine::Storage& m_storage;
};

} // namespace app
