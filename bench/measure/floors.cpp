// The floors: what pugixml itself takes for the catalog file, measured afresh at each size.
#include <QCoreApplication>
#include <QProcess>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "Bench.h"

namespace {
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};
}  // namespace

// pugixml's default parse of the file from disk, a fresh document each time (freeing the last
// one is not part of the parse).
double MeasureParseFloor(BenchContext& context) {
    const std::string path = context.folder.catalog().toStdString();
    std::unique_ptr<pugi::xml_document> document;
    return Measure(
        context.repeat, [&] { document = std::make_unique<pugi::xml_document>(); },
        [&] { document->load_file(path.c_str()); });
}

// pugixml's write of the document into memory, with its default indentation.
double MeasureWriteFloor(BenchContext& context) {
    pugi::xml_document document;
    document.load_file(context.folder.catalog().toStdString().c_str());
    return Measure(context.repeat, nullptr, [&] {
        StringWriter writer;
        document.save(writer);
    });
}

// The peak memory of a process that loads the catalog with pugixml and holds nothing else: no
// Qt, no program (tapeshelf_bench_bare, built beside the benchmark).
double MeasureMemoryFloor(BenchContext& context) {
    QProcess child;
    child.start(BuildFolder() + QStringLiteral("/tapeshelf_bench_bare"),
                {context.folder.catalog()});
    child.waitForFinished(600000);
    return child.readAllStandardOutput().trimmed().toLong() / 1024.0;
}
