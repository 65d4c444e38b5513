/*
 * Builds an argument list in two steps: split_words cuts a command text into words at unquoted
 * blanks, and substitute then fills the {name} placeholders inside the finished words. Since
 * splitting comes first, a value holding blanks or quotes stays within one argument. Neither keeps
 * state, and both report malformed input by throwing std::invalid_argument.
 */
#include "command_template.hpp"

#include <stdexcept>

namespace vxcheck {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Inside double quotes a backslash escapes only these; before any other
// byte it is an ordinary byte.
bool escapes_in_double_quotes(char c)
{
    return c == '"' || c == '\\' || c == '$' || c == '`';
}

} // namespace

std::vector<std::string> split_words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that an empty pair of quotes still makes a word: a '' b
    // gives three words, the middle one empty.
    bool in_word = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escaped quote never gets here, because the backslash branch below consumes both bytes
        // at once.
        if (quote != 0 && c == quote) {
            quote = 0;
        }
        else if (quote == '\'') {
            word += c;
        }
        else if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i; // a line continuation, inside double quotes too
        }
        else if (c == '\\' && i + 1 < text.size() &&
                 (quote == 0 || escapes_in_double_quotes(text[i + 1]))) {
            word += text[++i];
            in_word = true;
        }
        else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
            in_word = true;
        }
        else if (quote == 0 && is_blank(c)) {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
        }
        else {
            word += c;
            in_word = true;
        }
    }
    if (quote != 0)
        throw std::invalid_argument(std::string("an unterminated ") + quote + " quote");
    if (in_word)
        words.push_back(word);
    return words;
}

std::vector<std::string> substitute(const std::vector<std::string>& words,
                                    const std::map<std::string, std::string>& values)
{
    std::vector<std::string> result;
    for (const auto& word : words) {
        std::string out;
        for (std::size_t i = 0; i < word.size(); ++i) {
            // A '{' with no '}' after it is copied as an ordinary byte, and so is a stray '}'.
            const std::size_t close = word[i] == '{' ? word.find('}', i) : std::string::npos;
            if (close == std::string::npos) {
                out += word[i];
                continue;
            }
            const std::string name = word.substr(i + 1, close - i - 1);
            auto it = values.find(name);
            if (it == values.end())
                throw std::invalid_argument("an unknown placeholder {" + name + "}");
            // The value goes straight to the output and is not scanned again, so braces inside it
            // are not taken for placeholders.
            out += it->second;
            i = close;
        }
        result.push_back(out);
    }
    return result;
}

} // namespace vxcheck
