// The floors: what pugixml alone takes for a catalog file, in a process that holds nothing
// else (it links no Qt), started afresh for each floor so that every timing begins alike.
//   tapeshelf_bench_bare FILE              peak resident memory after loading FILE (KiB)
//   tapeshelf_bench_bare --parse N FILE    median of N parses of FILE from disk (ms)
//   tapeshelf_bench_bare --write N FILE    median of N writes of FILE's document to memory (ms)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Body>
double Milliseconds(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// pugixml's default parse, a fresh document each time (freeing the last one is not timed).
int TimeParse(int repeat, const char* path) {
    std::vector<double> times;
    std::unique_ptr<pugi::xml_document> document;
    for (int i = 0; i < repeat; ++i) {
        document = std::make_unique<pugi::xml_document>();
        bool loaded = false;
        times.push_back(Milliseconds([&] { loaded = bool(document->load_file(path)); }));
        if (!loaded)
            return 1;
    }
    std::printf("%.3f\n", Median(times));
    return 0;
}

// pugixml's write of the document into memory, with its default indentation.
int TimeWrite(int repeat, const char* path) {
    pugi::xml_document document;
    if (!document.load_file(path))
        return 1;
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        StringWriter writer;
        times.push_back(Milliseconds([&] { document.save(writer); }));
    }
    std::printf("%.3f\n", Median(times));
    return 0;
}

int PrintPeakMemory(const char* path) {
    pugi::xml_document document;
    if (!document.load_file(path))
        return 1;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            std::printf("%ld\n", std::atol(line + 6));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2)
        return PrintPeakMemory(argv[1]);
    const int repeat = argc == 4 ? std::atoi(argv[2]) : 0;
    if (repeat <= 0)
        return 2;
    if (std::strcmp(argv[1], "--parse") == 0)
        return TimeParse(repeat, argv[3]);
    if (std::strcmp(argv[1], "--write") == 0)
        return TimeWrite(repeat, argv[3]);
    return 2;
}
