// The floor of memory: a process that loads a catalog with pugixml and holds nothing else
// (it links no Qt). Prints its peak resident memory in KiB: tapeshelf_bench_bare FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    pugi::xml_document document;
    if (!document.load_file(argv[1]))
        return 1;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            std::printf("%ld\n", std::atol(line + 6));
    return 0;
}
