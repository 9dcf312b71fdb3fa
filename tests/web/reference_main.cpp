// The page's binding run natively: reads requests, one JSON object a line
// ({"kind":"run","texts":[8 texts],"seed":"..."} or {"kind":"sweep",
// "texts","from","to","step","runs","seed"}, {"kind":"risk","texts","runs",
// "bankrolls","seed"}, {"kind":"compare","texts","changes","runs","seed"} or
// {"kind":"measured","texts","spins","yen","breakEven","runs","seed"} or
// {"kind":"table","texts","runs","seed"} or {"kind":"compareSides","texts",
// "textsB","runs","seed"}), and writes the binding's
// answer to each on a line of its own (a request may name a built-in
// "machine" or give one as "machineJson", a machine's JSON text). The page's tests compare the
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
        const auto request = nlohmann::json::parse(line);
        pachisim::ParameterTexts texts;
        for (std::size_t i = 0; i < texts.texts.size(); ++i) texts.texts[i] = request.at("texts").at(i);
        if (request.contains("machine")) {
            texts.machine = pachisim::web::builtinMachineNamed(request.at("machine").get<std::string>());
        }
        if (request.contains("machineJson")) {
            const auto chosen = pachisim::web::machineFromJson(request.at("machineJson").get<std::string>());
            if (chosen.machine == nullptr) {
                std::cout << chosen.error << '\n';
                continue;
            }
            texts.machine = chosen.machine;
        }
        const std::string seed = request.at("seed");
        if (request.at("kind") == "run") {
            std::cout << pachisim::web::runJson(texts, seed) << '\n';
        } else if (request.at("kind") == "risk") {
            std::cout << pachisim::web::riskJson(texts, request.at("runs").get<std::string>(),
                                                 request.at("bankrolls").get<std::string>(), seed)
                      << '\n';
        } else if (request.at("kind") == "compare") {
            std::cout << pachisim::web::compareJson(texts, request.at("changes").get<std::string>(),
                                                    request.at("runs").get<std::string>(), seed)
                      << '\n';
        } else if (request.at("kind") == "compareSides") {
            pachisim::ParameterTexts textsB;
            for (std::size_t i = 0; i < textsB.texts.size(); ++i) textsB.texts[i] = request.at("textsB").at(i);
            textsB.machine = texts.machine;
            std::cout << pachisim::web::compareSidesJson(texts, textsB, request.at("runs").get<std::string>(), seed)
                      << '\n';
        } else if (request.at("kind") == "table") {
            std::cout << pachisim::web::tableJson(texts, request.at("runs").get<std::string>(), seed) << '\n';
        } else if (request.at("kind") == "measured") {
            std::cout << pachisim::web::measuredJson(texts, request.at("spins").get<std::string>(),
                                                     request.at("yen").get<std::string>(),
                                                     request.at("breakEven").get<std::string>(),
                                                     request.at("runs").get<std::string>(), seed)
                      << '\n';
        } else {
            std::cout << pachisim::web::sweepJson(texts, request.at("from").get<std::string>(),
                                                  request.at("to").get<std::string>(),
                                                  request.at("step").get<std::string>(),
                                                  request.at("runs").get<std::string>(), seed)
                      << '\n';
        }
    }
    return 0;
}
