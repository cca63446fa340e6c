// rhai-run: runs one script file and reports its output and result line by line.
//   rhai-run [--max-operations N] [--max-call-levels N] [--max-string-size N] [--max-array-size N]
//            [--max-map-size N] FILE
#include "rhai/rhai.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Keeps an error message on a single output line, since the report is read line by line. Only '\n'
// is rewritten, so "a\nb" on two lines becomes one line with a backslash and an n between a and b;
// all other characters pass through.
std::string escape_lines(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

int usage() {
    std::fprintf(stderr,
                 "usage: rhai-run [--max-operations N] [--max-call-levels N] [--max-string-size N] "
                 "[--max-array-size N] [--max-map-size N] FILE\n");
    return 2;
}

}  // namespace

// Exit code 2 means bad arguments or an unreadable file. Once the script has been handed to the
// engine the code is 0 even if it failed, so callers must read the final OK or ERR line.
int main(int argc, char** argv) {
    rhai::Engine engine;
    auto& limits = engine.limits();
    // These defaults are set before the arguments are read, so that an option can override them.
    limits.max_operations = 5'000'000;
    limits.max_call_levels = 32;
    limits.max_expr_depth = 64;
    limits.max_function_expr_depth = 32;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--max-", 0) == 0) {
            if (i + 1 >= argc) return usage();
            char* end = nullptr;
            unsigned long long n = std::strtoull(argv[++i], &end, 10);
            // end stops at the first character that is not part of the number: "10k" leaves it at
            // 'k', which gives the usage text.
            if (!end || *end) return usage();
            if (arg == "--max-operations") limits.max_operations = n;
            else if (arg == "--max-call-levels") limits.max_call_levels = static_cast<uint32_t>(n);
            else if (arg == "--max-string-size") limits.max_string_size = n;
            else if (arg == "--max-array-size") limits.max_array_size = n;
            else if (arg == "--max-map-size") limits.max_map_size = n;
            else return usage();
        } else if (!file) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (!file) return usage();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rhai-run: cannot read %s\n", file);
        return 2;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string script = buf.str();

    // Both callbacks write to the same stream as the result, and eval returns before the result is
    // written, so script output precedes the final line.
    engine.on_print([](std::string_view text) { std::cout << "PRINT: " << text << '\n'; });
    engine.on_debug([](std::string_view text, std::string_view, rhai::Position pos) {
        std::cout << "DEBUG: " << text << " @ " << pos.line << ':' << pos.column << '\n';
    });
    rhai::EvalResult r = engine.eval(script);
    std::string line;
    try {
        // to_debug can throw even after a successful run, which is why the formatting sits inside
        // the try.
        line = r.ok() ? "OK " + std::string(r.value().type_name()) + ' ' + rhai::to_debug(r.value())
                      : "ERR " + escape_lines(r.error().text());
    } catch (rhai::Error& e) {  // a result nested too deeply to show
        line = "ERR " + e.text();
    }
    std::cout << line << '\n';
    std::cout.flush();
    return 0;
}
