// A program's command-line options as one table: each option's name, value, help line and what it does.
// The app and the programs beside it parse with it and print their help from it, so the wording of the
// common messages ("needs a value", "unknown option") is the same everywhere. Header-only: tools use it
// without linking the engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct OptionSpec {
    using Apply = std::function<bool(const std::string& value, std::string& error)>;

    OptionSpec(std::string name, std::string valueName, std::string help, Apply apply, std::string shortName = {})
        : name(std::move(name)),
          valueName(std::move(valueName)),
          help(std::move(help)),
          apply(std::move(apply)),
          shortName(std::move(shortName))
    {
    }

    std::string name;       // "--bank"
    std::string valueName;  // "DIR"; empty for an option that takes no value.
    std::string help;       // One line; "\n" starts another, indented under the first.
    // Takes the option's value (empty for one without); false with a message in `error` when it is not usable.
    Apply apply;
    std::string shortName;  // "-h", or empty.
};

// Applies every option of `args` in order; every option with a value takes the next word. False with a
// message in `error` on an unknown option, a missing value or one its option refuses.
inline bool parseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& table, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const OptionSpec* option = nullptr;
        for (const auto& candidate : table)
            if (word == candidate.name || (!candidate.shortName.empty() && word == candidate.shortName))
                option = &candidate;
        if (!option) {
            error = "unknown option '" + word + "' (see --help)";
            return false;
        }
        std::string value;
        if (!option->valueName.empty()) {
            if (i + 1 >= args.size()) {
                error = word + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!option->apply(value, error))
            return false;
    }
    return true;
}

// The table as help lines: "  --name VALUE" padded to `column` characters, then the help.
inline std::string optionHelp(const std::vector<OptionSpec>& table, std::size_t column)
{
    std::string out;
    for (const auto& option : table) {
        std::string left = "  " + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
        left.resize(std::max(column, left.size() + 1), ' ');
        std::string help;
        for (const char c : option.help)
            help += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
        out += left + help + "\n";
    }
    return out;
}

// The same arguments as words, without the program's name.
inline std::vector<std::string> argumentWords(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace engine
