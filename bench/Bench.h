#pragma once

// The benchmark's framework. A measurement is a function of its own (bench/measure/, one file
// each) that times one thing the user does at one catalog size and returns its median; it is
// listed once, with its goal, in the table in Measurements.cpp. The framework runs every
// listed measurement at every size, holds each figure against its floor and prints the
// verdicts.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class BenchWindow;
class QTemporaryDir;

// The floors: what pugixml itself takes for the catalog file (its parse from disk, its write
// of the document to memory) and the peak memory of a process that holds only the document.
inline const QString kParseFloor = QStringLiteral("floor: pugixml parse");
inline const QString kWriteFloor = QStringLiteral("floor: pugixml write");
inline const QString kMemoryFloor = QStringLiteral("floor: bare pugixml document (MiB)");

struct Goal {
    // The row the figure is held against (a floor, or another figure measured before it);
    // empty: the goal is a plain number of milliseconds.
    QString against;
    // At most this many times that row's figure (with no row: at most this many ms); 0: none.
    double ratio = 0;
    // The goal is judged at this size and above (at the largest size when none is that large).
    int judgedFrom = 100000;
    // From one size of 100,000 or more to the next, the figure may grow at most 1.1 times as
    // much as this row does (below 100,000 at most 1.1 times as much as the listings); empty:
    // growth is not judged (figures that do not follow the catalog's size).
    QString growthAgainst = kParseFloor;
};

// The catalog of one size and its folder, which the measurements share: the catalog file,
// the formats.ini that classifies all its formats and an empty help file, so that the
// program asks nothing.
class BenchFolder {
  public:
    explicit BenchFolder(int listings);
    ~BenchFolder();
    QString path() const;     // the folder
    QString catalog() const;  // the catalog file in it
    // Puts the catalog back as it was generated, for the next pass (Save writes it a few
    // bytes shorter), and removes the backups the saves kept, so that every pass's saves
    // find the same.
    void restore();
    std::unique_ptr<QTemporaryDir> dir;

  private:
    QString generated() const;  // the catalog as generated, kept for restore()
};

class BenchContext {
  public:
    BenchContext(int listings, int repeat, BenchFolder& folder);
    ~BenchContext();

    const int listings;  // the catalog's size
    const int repeat;    // how many times to time a thing (the median is taken)
    BenchFolder& folder;

    // The main window with the catalog open, shared by all measurements of this size in this
    // pass (made at first use). A measurement leaves it as it found it: the full tree, "&All"
    // shown.
    BenchWindow& openWindow();
    // A main window that has just started and is shown, with no catalog yet.
    std::unique_ptr<BenchWindow> newWindow();
    // Questions the program asked in a window that is gone (they are counted in the end).
    void addQuestions(int count) { questions_ += count; }
    int questions() const;

  private:
    std::unique_ptr<BenchWindow> open_;
    int questions_ = 0;
};

// A measurement in the table.
struct Measurement {
    QString name;  // the row's heading; a floor's begins with "floor"
    Goal goal;
    std::function<double(BenchContext&)> run;
    // Measured only up to this size (0: at every size), for figures that take long.
    int largestSize = 0;
    bool memory = false;  // MiB, not milliseconds
};

// The table of all measurements, in the order in which they run and are reported: a row that
// another row is held against comes before it.
const std::vector<Measurement>& Measurements();

// Timing helpers.
// Everything the window has posted (layout, painting) is done: the user sees the result only
// then.
void Settle();
double Median(std::vector<double> values);
// Runs `setup` (untimed), then `body` (timed up to the settled window) `repeat` times; the
// median in milliseconds.
double Measure(int repeat, const std::function<void()>& setup, const std::function<void()>& body);
// The peak resident memory of this process in KiB.
long PeakResidentKiB();
// The folder of the benchmark's executable, where the program and the other tools are built.
QString BuildFolder();
