// The program's own token rules for a parameter text, the same on every host.
#include "platform/process.h"

namespace host {

// Tokens are split on spaces only. A quote opens a token only at its start and runs to the next
// quote, or to the end when it is never closed; spaces inside are kept. A quote inside a bare
// token stays part of it, so a"b c gives a"b and c.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (true) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) end = line.size();
            tokens.emplace_back(line.substr(i + 1, end - i - 1));
            // After a closing quote the scan resumes just past it, so "a"b gives the two tokens a
            // and b.
            i = end == line.size() ? end : end + 1;
        } else {
            size_t end = line.find(' ', i);
            if (end == std::string_view::npos) end = line.size();
            tokens.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return tokens;
}

std::string CommandLineFor(const std::string& file, const std::string& parameters) {
    // A file that already starts with a quote is taken as quoted and left as it is.
    std::string line = !file.empty() && file[0] == '"' ? file : '"' + file + '"';
    if (!parameters.empty()) line += ' ' + parameters;
    return line;
}

} // namespace host
