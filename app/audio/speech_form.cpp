// The speech rules. Matching is by hand, byte by byte: the texts are short and the rules few, and a
// rule's matcher says exactly what it takes.
#include "app/audio/speech_form.h"

#include "app/bank/question_format.h"
#include "engine/core/strings.h"

#include <array>
#include <cctype>

namespace app {

namespace {

const char* const kOnes[20] = { "zero",    "one",     "two",       "three",    "four",    "five",    "six",
                                "seven",   "eight",   "nine",      "ten",      "eleven",  "twelve",  "thirteen",
                                "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen" };
// Indexed by the tens digit. The first two entries are blank because underThousand takes numbers
// below 20 whole from kOnes.
const char* const kTens[10] = { "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety" };

// The bounds check comes first, so matchers may ask about a position past the end and get false.
// The cast matters too: a byte of a sign such as "×" can be a negative char, which std::isdigit
// must not be given.
bool isDigit(const std::string& t, std::size_t i)
{
    return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));
}

bool isLetter(const std::string& t, std::size_t i)
{
    return i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]));
}

std::size_t digitsFrom(const std::string& t, std::size_t at)
{
    std::size_t n = 0;
    while (isDigit(t, at + n))
        ++n;
    return n;
}

bool startsWithAt(const std::string& t, std::size_t at, const std::string& s)
{
    return t.compare(at, s.size(), s) == 0;
}

// Below a thousand, "and" after the hundreds as English says it.
std::string underThousand(int n)
{
    // Takes 0 to 999. 115 leaves 15 after "one hundred and ", which comes whole from kOnes; 45
    // becomes "forty", then "-five". 0 gives "zero", so numberWords skips empty groups before
    // calling.
    std::string out;
    if (n >= 100) {
        out = std::string(kOnes[n / 100]) + " hundred";
        n %= 100;
        if (n == 0)
            return out;
        out += " and ";
    }
    if (n < 20)
        return out + kOnes[n];
    out += kTens[n / 10];
    if (n % 10)
        out += std::string("-") + kOnes[n % 10];
    return out;
}

std::string digitByDigit(const std::string& digits)
{
    std::string out;
    for (char c : digits)
        out += (out.empty() ? "" : " ") + std::string(kOnes[c - '0']);
    return out;
}

// Each rule's matcher and its words.

std::size_t matchClock(const std::string& t, std::size_t at)
{
    // A match may not start inside a run of digits or just after a colon, or the tail of "6:00:30"
    // would be read as the time 00:30.
    if (at > 0 && (isDigit(t, at - 1) || t[at - 1] == ':'))
        return 0;
    const std::size_t h = digitsFrom(t, at);
    if (h < 1 || h > 2 || at + h >= t.size() || t[at + h] != ':' || digitsFrom(t, at + h + 1) != 2)
        return 0;
    const std::size_t end = at + h + 3;
    // "6:00:30" and "6:001" are not clock times.
    if (isDigit(t, end) || (end < t.size() && t[end] == ':' && isDigit(t, end + 1)))
        return 0;
    // The lengths checked above keep std::stoi to one or two digits. "24:00" or "6:75" fails the
    // range test and falls to the later rules, which read its parts as numbers.
    const int hours = std::stoi(t.substr(at, h));
    const int minutes = std::stoi(t.substr(at + h + 1, 2));
    return hours <= 23 && minutes <= 59 ? end - at : 0;
}

// Expects a matchClock match. A full hour from 1 to 12 is "o'clock", other full hours take
// "hundred" ("14:00" is "fourteen hundred"), and "4:05" needs its "oh" added because std::stoi
// drops the zero.
std::string sayClock(const std::string& m)
{
    const auto colon = m.find(':');
    const int hours = std::stoi(m.substr(0, colon));
    const int minutes = std::stoi(m.substr(colon + 1));
    const std::string hour = underThousand(hours);
    if (minutes == 0)
        return hours >= 1 && hours <= 12 ? hour + " o'clock" : hour + " hundred";
    if (minutes < 10)
        return hour + " oh " + kOnes[minutes];
    return hour + " " + underThousand(minutes);
}

std::size_t matchBlank(const std::string& t, std::size_t at)
{
    std::size_t n = 0;
    while (at + n < t.size() && t[at + n] == '_')
        ++n;
    return n >= 2 ? n : 0;
}

std::string sayBlank(const std::string&) { return "blank"; }

// Ordinals after a number: 1st, 2nd, 3rd, 4th, 21st.
std::size_t matchOrdinal(const std::string& t, std::size_t at)
{
    if (at > 0 && isDigit(t, at - 1))
        return 0;
    const std::size_t n = digitsFrom(t, at);
    // numberWords reads more than 12 significant digits one by one, and such words cannot take an
    // ordinal ending.
    if (n == 0 || n > 12)
        return 0;
    for (const char* suffix : { "st", "nd", "rd", "th" })
        if (startsWithAt(t, at + n, suffix) && !isLetter(t, at + n + 2))
            return n + 2;
    return 0;
}

std::string sayOrdinal(const std::string& m)
{
    // "21st" loses its two-letter suffix and becomes "twenty-one"; "one" is then found after a
    // hyphen and swapped, giving "twenty-first".
    std::string words = SpeechForm::numberWords(m.substr(0, m.size() - 2));
    // The last word changes: one, two, three, five, eight, nine, twelve and the tens are irregular.
    static const std::array<std::pair<const char*, const char*>, 7> irregular = { {
        { "one", "first" }, { "two", "second" }, { "three", "third" }, { "five", "fifth" },
        { "eight", "eighth" }, { "nine", "ninth" }, { "twelve", "twelfth" } } };
    for (const auto& [cardinal, ordinal] : irregular) {
        const std::string c = cardinal;
        if (engine::endsWith(words, c)) {
            const char before = words.size() > c.size() ? words[words.size() - c.size() - 1] : ' ';
            if (before == ' ' || before == '-')
                return words.substr(0, words.size() - c.size()) + ordinal;
        }
    }
    // "20th" arrives as "twenty" and becomes "twentieth". What is left only adds "th", as in
    // "fourth" or "one hundredth".
    if (!words.empty() && words.back() == 'y')
        return words.substr(0, words.size() - 1) + "ieth";
    return words + "th";
}

// A number: digits, thousands separated by commas (1,000), and a decimal part (0.5).
std::size_t matchNumber(const std::string& t, std::size_t at)
{
    if (at > 0 && isDigit(t, at - 1))
        return 0;
    std::size_t n = digitsFrom(t, at);
    if (n == 0)
        return 0;
    // Only one to three leading digits can start a grouped number, and each comma needs exactly
    // three digits after it. In "1,250" n grows from 1 to 5; in "3, 4" the comma stays in the
    // text.
    if (n <= 3) {
        std::size_t grouped = n;
        while (at + grouped < t.size() && t[at + grouped] == ',' && digitsFrom(t, at + grouped + 1) == 3)
            grouped += 4;
        n = grouped;
    }
    if (at + n + 1 < t.size() && t[at + n] == '.' && isDigit(t, at + n + 1))
        n += 1 + digitsFrom(t, at + n + 1);
    return n;
}

std::string sayNumber(const std::string& m)
{
    std::string whole;
    std::string fraction;
    const auto point = m.find('.');
    for (std::size_t i = 0; i < std::min(point, m.size()); ++i)
        if (m[i] != ',')
            whole += m[i];
    if (point != std::string::npos)
        fraction = m.substr(point + 1);
    // The whole part is read as a value, the fraction digit by digit to keep its zeros: "2.05"
    // gives "two point zero five".
    std::string out = SpeechForm::numberWords(whole);
    if (!fraction.empty())
        out += " point " + digitByDigit(fraction);
    return out;
}

// The signs of a sum, and of a comparison.
struct Sign {
    const char* written;
    const char* said;
};
// The escapes are the UTF-8 bytes of "−", "×" and "÷". matchSign and saySign both search this
// table, so a new sign needs only a row here to be spoken.
const Sign kSigns[] = {
    { "+", "plus" },   { "\xE2\x88\x92", "minus" }, { "-", "minus" },  { "=", "equals" },
    { "<", "less than" }, { ">", "greater than" },  { "\xC3\x97", "times" }, { "\xC3\xB7", "divided by" },
};

std::size_t matchSign(const std::string& t, std::size_t at)
{
    for (const Sign& s : kSigns) {
        if (!startsWithAt(t, at, s.written))
            continue;
        // A hyphen inside a word ("well-known") is not a minus.
        if (std::string(s.written) == "-" && at > 0 && isLetter(t, at - 1) && isLetter(t, at + 1))
            return 0;
        // The length is in bytes, 3 for "−" and 2 for "×", so that say steps over the whole
        // character.
        return std::string(s.written).size();
    }
    return 0;
}

std::string saySign(const std::string& m)
{
    for (const Sign& s : kSigns)
        if (m == s.written)
            return s.said;
    return m;
}

// A day's short name as a whole choice: espeak would spell "Thu" out.
const std::pair<const char*, const char*> kDays[] = {
    { "Mon", "Monday" },  { "Tue", "Tuesday" },   { "Tues", "Tuesday" }, { "Wed", "Wednesday" },
    { "Thu", "Thursday" }, { "Thur", "Thursday" }, { "Thurs", "Thursday" }, { "Fri", "Friday" },
    { "Sat", "Saturday" }, { "Sun", "Sunday" },
};

// Comparing everything from `at` to the end makes this an exact, case-sensitive match: "Thu"
// passes, "Thu 5" and "thu" do not.
std::size_t matchDay(const std::string& t, std::size_t at)
{
    for (const auto& [shortName, name] : kDays)
        if (t.compare(at, std::string::npos, shortName) == 0)
            return t.size() - at;
    return 0;
}

std::string sayDay(const std::string& m)
{
    for (const auto& [shortName, name] : kDays)
        if (m == shortName)
            return name;
    return m;
}

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Single spaces, and none before a mark of punctuation.
std::string tidy(const std::string& s)
{
    std::string out;
    for (char c : s) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (space) {
            // A space is kept only after something else, so leading ones vanish and a run becomes
            // one. This clears up the padding that say puts around each rule's words.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            continue;
        }
        if ((c == '.' || c == ',' || c == '?' || c == '!' || c == ';' || c == ':') && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += c;
    }
    return trim(out);
}

bool endsSentence(const std::string& s)
{
    return !s.empty() && (s.back() == '.' || s.back() == '?' || s.back() == '!');
}

} // namespace

const std::vector<SpeechRule>& SpeechForm::rules()
{
    // Order decides, since say takes the first rule that matches: clock times and ordinals must
    // stand before numbers, or "6:00" would lose its 6 and "21st" its 21 to matchNumber. Rows that
    // share a matcher differ only in description and example. The table is built on first use and
    // lives until the program ends, so the reference stays valid.
    static const std::vector<SpeechRule> table = {
        { "a day's short name, as a whole choice", "Thu", "Thursday", RuleScope::WholeText, matchDay, sayDay },
        { "a clock time, on the hour", "6:00", "six o'clock", RuleScope::Anywhere, matchClock, sayClock },
        { "a clock time", "2:30", "two thirty", RuleScope::Anywhere, matchClock, sayClock },
        { "a clock time, a few minutes past", "4:05", "four oh five", RuleScope::Anywhere, matchClock, sayClock },
        { "a blank to fill: two or more underscores", "8 + __ = 10", "eight plus blank equals ten",
          RuleScope::Anywhere, matchBlank, sayBlank },
        { "an ordinal", "21st", "twenty-first", RuleScope::Anywhere, matchOrdinal, sayOrdinal },
        { "a number", "115", "one hundred and fifteen", RuleScope::Anywhere, matchNumber, sayNumber },
        { "a number with thousands", "1,250", "one thousand two hundred and fifty", RuleScope::Anywhere,
          matchNumber, sayNumber },
        { "a decimal", "0.5", "zero point five", RuleScope::Anywhere, matchNumber, sayNumber },
        { "plus", "3 + 4", "three plus four", RuleScope::Anywhere, matchSign, saySign },
        { "minus, the sign", "9 \xE2\x88\x92 4", "nine minus four", RuleScope::Anywhere, matchSign, saySign },
        { "minus, a hyphen between numbers", "9-4", "nine minus four", RuleScope::Anywhere, matchSign, saySign },
        { "equals", "=", "equals", RuleScope::Anywhere, matchSign, saySign },
        { "less than", "7 < 9", "seven less than nine", RuleScope::Anywhere, matchSign, saySign },
        { "greater than", "16 > 11", "sixteen greater than eleven", RuleScope::Anywhere, matchSign, saySign },
        { "times", "2 \xC3\x97 3", "two times three", RuleScope::Anywhere, matchSign, saySign },
        { "divided by", "6 \xC3\xB7 2", "six divided by two", RuleScope::Anywhere, matchSign, saySign },
    };
    return table;
}

std::string SpeechForm::say(const std::string& text)
{
    // A whole-text rule must take the entire trimmed text, and its words are then the entire
    // result. That is why "Sun" alone becomes "Sunday" while "The Sun" keeps its word.
    const std::string whole = trim(text);
    for (const SpeechRule& rule : rules())
        if (rule.scope == RuleScope::WholeText && !whole.empty() && rule.match(whole, 0) == whole.size())
            return rule.say(whole);

    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t taken = 0;
        for (const SpeechRule& rule : rules()) {
            if (rule.scope != RuleScope::Anywhere)
                continue;
            taken = rule.match(text, at);
            if (taken > 0) {
                std::string words = rule.say(text.substr(at, taken));
                // Words that begin a sentence after another begin with a capital; the digits they replace had none.
                const auto last = out.find_last_not_of(' ');
                if (last != std::string::npos && endsSentence(out.substr(0, last + 1)))
                    words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
                // The padding keeps words apart when the text has no spaces: "3+4" gives "three
                // plus four" once tidy has closed the gaps.
                out += " " + words + " ";
                break;
            }
        }
        if (taken == 0)
            out += text[at++];
        else
            at += taken;
    }
    return tidy(out);
}

namespace {

// The question (its own speech form when it has a usable one), then its four choices.
std::string ofTexts(const std::optional<std::string>& own, const std::optional<std::string>& question,
                    const std::array<std::string, 4>& choices)
{
    // A usable speech form of its own is only tidied, not passed through the rules, so its digits
    // and signs stay as written. A blank one falls back to the question.
    std::string said;
    if (own && !trim(*own).empty())
        said = tidy(*own);
    else if (question)
        said = SpeechForm::say(*question);
    // A question read as it begins: "Seven and what number make ten?"
    if (!said.empty())
        said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
    std::string out = said;
    if (!out.empty() && !endsSentence(out))
        out += ".";
    static const char* const letters[4] = { "A", "B", "C", "D" };
    for (std::size_t i = 0; i < 4; ++i) {
        std::string choice = SpeechForm::say(choices[i]);
        if (!endsSentence(choice))
            choice += ".";
        // QuizAudio::setQuestion searches for these "A: " to "D: " marks to light the choices, so
        // letter, colon and space must stay exactly so.
        out += (out.empty() ? "" : " ") + std::string(letters[i]) + ": " + choice;
    }
    return out;
}

} // namespace

// A question field that is absent or not a string counts as not given; without either, the speech
// starts at "A: ". Fields are looked up before they are read because operator[] on a const json
// must not be given a missing key.
std::string SpeechForm::ofRecord(const nlohmann::json& record)
{
    std::optional<std::string> own, question;
    std::array<std::string, 4> choices;
    if (record.is_object()) {
        const auto say = record.find(kQuestionSayField);
        if (say != record.end() && say->is_string())
            own = say->get<std::string>();
        if (record.contains("question_en") && record["question_en"].is_string())
            question = record["question_en"].get<std::string>();
        for (std::size_t i = 0; i < 4; ++i) {
            const char* field = QuestionFormat::kChoiceFields[i];
            if (record.contains(field))
                choices[i] = QuestionFormat::choiceText(record[field]).value_or("");
        }
    }
    return ofTexts(own, question, choices);
}

// Ends in the same ofTexts as the JSON overload, so both forms of a record are spoken by the same
// rules. An empty question adds no sentence.
std::string SpeechForm::ofRecord(const QuestionRecord& record)
{
    std::optional<std::string> own;
    if (const auto say = record.say())
        own = std::string(*say);
    std::array<std::string, 4> choices;
    for (std::size_t i = 0; i < 4; ++i)
        choices[i] = std::string(record.choice(i));
    return ofTexts(own, std::string(record.question()), choices);
}

// Takes digits only; commas and points must be gone. Groups of three are cut from the right, so
// "1005" gives 5 and 1, which are then read from the left as "one thousand" and "and five".
std::string SpeechForm::numberWords(const std::string& digits)
{
    std::size_t first = digits.find_first_not_of('0');
    if (digits.empty())
        return "";
    if (first == std::string::npos)
        return kOnes[0];
    // Leading zeros go first, so "007" is "seven" and the limit counts only the digits that
    // matter. Twelve is what four scales of three digits can hold; longer input is read digit by
    // digit from the original text, leading zeros included.
    const std::string d = digits.substr(first);
    if (d.size() > 12)
        return digitByDigit(digits);
    static const char* const scales[4] = { "", " thousand", " million", " billion" };
    std::vector<int> groups;
    for (std::size_t end = d.size(); end > 0; end = end >= 3 ? end - 3 : 0)
        groups.push_back(std::stoi(d.substr(end >= 3 ? end - 3 : 0, end >= 3 ? 3 : end)));
    std::string out;
    for (std::size_t g = groups.size(); g-- > 0;) {
        if (groups[g] == 0)
            continue;
        std::string part = underThousand(groups[g]);
        // "one thousand and five": the last group takes an "and" when it has no hundreds of its own.
        if (g == 0 && !out.empty() && groups[g] < 100)
            part = "and " + part;
        out += (out.empty() ? "" : " ") + part + scales[g];
    }
    return out;
}

} // namespace app
