// Runs the cases of one Rhai test script through rhai-run and compares the output with the expectations
// written inside the script.
//
// A file holds cases, each starting with a line "// case: NAME". Inside a case:
//   // expect: TEXT            a print line
//   // expect debug: TEXT      a debug line ("text @ line:column")
//   // expect result: TEXT     the final "OK type value" line, written as "type value"
//   // expect error: TEXT      the final "ERR ..." line (line breaks of the error written as \n)
//   // options: ARGS           extra rhai-run options (limits)
// In an expectation "@" stands for the number of the line the comment is on, "@-1" for the line before.
// Without a result or error expectation the case must end with OK. Each case runs alone, but keeps its
// lines where they are in the file (other cases are blanked out), so positions in errors are file positions.
#include "case_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using case_lines::with_lines;

struct Case {
    std::string name;
    size_t first = 0, last = 0;  // line range [first, last)
    std::vector<std::string> expected;
    std::string options;
    bool has_final = false;
};

std::string after(const std::string& line, const std::string& marker) {
    auto p = line.find(marker);
    if (p == std::string::npos) return {};
    return line.substr(p + marker.size());
}

bool contains(const std::string& line, const std::string& marker) { return line.find(marker) != std::string::npos; }

std::vector<Case> split_cases(const std::vector<std::string>& lines) {
    std::vector<Case> cases;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (contains(l, "// case: ")) {
            if (!cases.empty()) cases.back().last = i;
            Case c;
            c.name = after(l, "// case: ");
            c.first = i;
            cases.push_back(c);
            continue;
        }
        if (cases.empty()) continue;
        Case& c = cases.back();
        auto after = [&](const std::string& line, const std::string& marker) {
            return with_lines(::after(line, marker), i + 1);
        };
        if (contains(l, "// expect error: ")) {
            c.expected.push_back("ERR " + after(l, "// expect error: "));
            c.has_final = true;
        } else if (contains(l, "// expect result: ")) {
            c.expected.push_back("OK " + after(l, "// expect result: "));
            c.has_final = true;
        } else if (contains(l, "// expect debug: ")) {
            c.expected.push_back("DEBUG: " + after(l, "// expect debug: "));
        } else if (contains(l, "// expect: ")) {
            c.expected.push_back("PRINT: " + after(l, "// expect: "));
        } else if (contains(l, "// options: ")) {
            c.options = after(l, "// options: ");
        }
    }
    if (!cases.empty()) cases.back().last = lines.size();
    return cases;
}

std::vector<std::string> run(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string cur;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) cur.append(buf.data(), n);
    pclose(p);
    std::istringstream in(cur);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: rhai-script-test RHAI_RUN SCRIPT\n";
        return 2;
    }
    std::string runner = argv[1];
    std::ifstream in(argv[2]);
    if (!in) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    auto cases = split_cases(lines);
    if (cases.empty()) {
        std::cerr << "no cases in " << argv[2] << "\n";
        return 1;
    }
    // One scratch file per run, in the temporary folder the environment names.
    std::string scratch = (std::filesystem::temp_directory_path() / "rhai-case-XXXXXX").string();
    char* tmpl = scratch.data();
    int fd = mkstemp(tmpl);
    if (fd < 0) return 2;
    close(fd);
    int passed = 0, failed = 0;
    for (const Case& c : cases) {
        {
            std::ofstream out(tmpl, std::ios::binary | std::ios::trunc);
            for (size_t i = 0; i < lines.size(); ++i) out << (i >= c.first && i < c.last ? lines[i] : "") << '\n';
        }
        auto got = run(runner + " " + c.options + " " + tmpl + " 2>&1");
        std::vector<std::string> want = c.expected;
        bool ok;
        if (c.has_final) {
            ok = got == want;
        } else {
            ok = got.size() == want.size() + 1 && std::equal(want.begin(), want.end(), got.begin()) &&
                 got.back().rfind("OK ", 0) == 0;
        }
        if (ok) {
            ++passed;
            continue;
        }
        ++failed;
        std::cout << "FAIL " << argv[2] << " case '" << c.name << "' (line " << c.first + 1 << ")\n  expected:\n";
        for (const auto& w : want) std::cout << "    " << w << "\n";
        if (!c.has_final) std::cout << "    OK ...\n";
        std::cout << "  got:\n";
        for (const auto& g : got) std::cout << "    " << g << "\n";
    }
    std::remove(tmpl);
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
