// Seeding, loading and rewriting the question file.
#include "app/bank/question_store.h"

#include "app/utility.h"
#include "engine/storage/storage.h"

namespace app {

void QuestionStore::seed() const
{
    m_utility.setup_FILE(kFileName);
}

std::optional<nlohmann::json> QuestionStore::decode(const std::optional<std::string>& text) const
{
    if (!text)
        return std::nullopt;
    auto decoded = nlohmann::json::parse(*text, nullptr, false);
    if (decoded.is_discarded())
        return std::nullopt;
    return decoded;
}

std::optional<nlohmann::json> QuestionStore::load() const
{
    return decode(m_utility.jsonFile(kFileName, engine::Directory::Documents));
}

std::optional<nlohmann::json> QuestionStore::loadShipped() const
{
    return decode(m_utility.jsonFile(kFileName, engine::Directory::Resource));
}

bool QuestionStore::rewrite(const nlohmann::json& list) const
{
    return m_storage.replaceFile(engine::Directory::Documents, kFileName, list.dump());
}

void QuestionStore::rewrite(const nlohmann::json& list, std::function<void(bool written)> onDone) const
{
    if (!rewrite(list)) {
        onDone(false);
        return;
    }
    m_storage.persistDocuments(std::move(onDone));
}

} // namespace app
