// The page's binding run natively: reads requests, one JSON object a line,
// as the page's worker hands them to the module's one entry, and writes the
// binding's answer to each followed by a NUL (an answer holds the command
// line's document, lines and all). The page's tests compare the
// WebAssembly modules' answers with these, byte for byte.
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <string>

#include "binding.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: web_reference REQUESTS.jsonl\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "web_reference: cannot read " << argv[1] << '\n';
        return 2;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::cout << pachisim::web::answerJson(line) << '\0';
    }
    return 0;
}
