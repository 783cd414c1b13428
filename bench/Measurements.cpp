// The one table of the benchmark's measurements. To add one: write its function in a file of
// its own in measure/ (it is built with the benchmark by itself) and add its declaration and
// its row here, with its goal.
#include "Bench.h"

// Each of these is defined in a source file of its own, so the linker is what ties a row to its
// code: a name or parameter that differs from the definition fails the build there. The order of
// the declarations means nothing; the measurements run in the order of the table.
double MeasureParseFloor(BenchContext&);
double MeasureWriteFloor(BenchContext&);
double MeasureMemoryFloor(BenchContext&);
// Its row has ratio 0, so the time itself has no limit, but the goal keeps the default
// growthAgainst and growth is still judged against the parse floor.
double MeasureLoad(BenchContext&);
double MeasureStartup(BenchContext&);
double MeasureOpen(BenchContext&);
double MeasureRefresh(BenchContext&);
double MeasureFilter(BenchContext&);
double MeasureSearch(BenchContext&);
double MeasureClick(BenchContext&);
// Held against the write floor both for its time and for its growth: when the floor takes 200 ms,
// a save may take 300 ms.
double MeasureSave(BenchContext&);
double MeasureWebPage(BenchContext&);
double MeasureListWindow(BenchContext&);
// Judged only from 1,000,000 listings on, and in MiB. The floor it is compared with has to be in
// MiB too, since the report divides the two figures as they are.
double MeasureMemory(BenchContext&);
// This one and the next two run at 10,000 listings only. The goals of the two that have one set
// judgedFrom to 0, because the default of 100,000 would leave them without a size to be judged at.
double MeasureMd5sumOfLargeShow(BenchContext&);
double MeasureVerifyLargeShow(BenchContext&);
double MeasureScanCollection(BenchContext&);
double MeasureRecoverySnapshot(BenchContext&);
double MeasureRecoverySnapshotTurns(BenchContext&);
double MeasureUndoOneListing(BenchContext&);
double MeasureNewListing(BenchContext&);
double MeasureRemoveType(BenchContext&);
// Its goal repeats the name of the row for MeasureRemoveType as text. The two strings must stay
// equal: a name that is not found makes the goal count as missed.
double MeasureUndoRemovedType(BenchContext&);
double MeasureCompareLoaded(BenchContext&);
double MeasureCompareWithLoad(BenchContext&);
double MeasureCompareWindow(BenchContext&);
double MeasureStatistics(BenchContext&);
double MeasureCsvExport(BenchContext&);
double MeasureCsvImport(BenchContext&);
double MeasureRecoveryAfterTyping(BenchContext&);
double MeasureTreeFilterFirstWord(BenchContext&);
double MeasureFirstClick(BenchContext&);
double MeasureTreeFilterWord(BenchContext&);
double MeasureTreeFilterLetter(BenchContext&);
// The limit is a plain 5000 ms, but growth is held against the row "open through the main window",
// which is found by that exact name.
double MeasureOpenManyTypes(BenchContext&);
double MeasureStatisticsWindow(BenchContext&);

namespace {
// Both the name of the save row and the reference of the webpage export, which may take twice as
// long: 800 ms for a save of 400 ms. Sharing the constant keeps the two equal.
const QString kSave = QStringLiteral("save (clean and write)");
const QString kMd5sum = QStringLiteral("md5sum over a 1 GB show (page cache)");
// The empty growth reference has to be given, since a Goal left to its defaults would have its
// growth judged against the parse floor. With ratio 0 as well, nothing is judged and such a row
// cannot be missed.
const Goal kNoGoal{QString(), 0, 0, QString()};
}  // namespace

// The name is the key under which the report finds a row's figures, so no two rows may share one.
// Values left out at the end of a row take their defaults: every size and milliseconds, and in a
// goal, judged from 100,000 with growth against the parse floor.
const std::vector<Measurement>& Measurements() {
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid and the string constants above are ready when they are copied.
    static const std::vector<Measurement> table{
        // name, goal {against, at most x times, judged from, growth against}, function
        {kParseFloor, kNoGoal, MeasureParseFloor},
        {kWriteFloor, kNoGoal, MeasureWriteFloor},
        {kMemoryFloor, kNoGoal, MeasureMemoryFloor, 0, true},
        {QStringLiteral("load CatalogDocument"), {kParseFloor, 0}, MeasureLoad},
        {QStringLiteral("start-up to the caption (Xvfb)"), {kParseFloor, 2.5}, MeasureStartup},
        {QStringLiteral("open through the main window"), {kParseFloor, 2}, MeasureOpen},
        // Not at 1,000,000: ten million menu entries take more memory than the machine has.
        {QStringLiteral("open a catalog of ten types per listing (no listings)"),
         {QString(), 5000, 100000, QStringLiteral("open through the main window")},
         MeasureOpenManyTypes,
         100000},
        {QStringLiteral("refresh (full rebuild)"), {kParseFloor, 1.5}, MeasureRefresh},
        {QStringLiteral("filter to Lossless Only"), {kParseFloor, 1.5}, MeasureFilter},
        {QStringLiteral("search (venue part and year)"), {kParseFloor, 0.5}, MeasureSearch},
        {QStringLiteral("filter box, a word of 7% of the listings"),
         {QString(), 150, 100000, QString()},
         MeasureTreeFilterWord,
         100000},
        {QStringLiteral("filter box, one letter (most listings)"),
         {QString(), 150, 100000, QString()},
         MeasureTreeFilterLetter,
         100000},
        {QStringLiteral("filter box, the word typed first after a refresh"), kNoGoal,
         MeasureTreeFilterFirstWord},
        {QStringLiteral("click on a listing (panel fill)"),
         {QString(), 5, 0, QString()},
         MeasureClick},
        {QStringLiteral("click on a listing, the first after an open"), kNoGoal, MeasureFirstClick},
        {kSave, {kWriteFloor, 1.5, 100000, kWriteFloor}, MeasureSave},
        {QStringLiteral("webpage export (all columns)"), {kSave, 2}, MeasureWebPage, 100000},
        {QStringLiteral("category list window (Lossless)"),
         {kParseFloor, 1},
         MeasureListWindow,
         100000},
        {QStringLiteral("CSV export (File > Export As > CSV)"),
         {kWriteFloor, 1.5},
         MeasureCsvExport},
        {QStringLiteral("CSV import into an empty catalog (read, plan, append)"),
         {kParseFloor, 3},
         MeasureCsvImport},
        {QStringLiteral("statistics (whole catalog counted)"),
         {kParseFloor, 0.5},
         MeasureStatistics},
        {QStringLiteral("statistics window (the tree's listings)"),
         {kParseFloor, 1.5},
         MeasureStatisticsWindow,
         100000},
        {QStringLiteral("undo of a venue typed (one listing)"),
         {QString(), 5, 100000, QString()},
         MeasureUndoOneListing},
        {QStringLiteral("new listing (File > New Source)"), kNoGoal, MeasureNewListing},
        // The step itself: what its undo is held against.
        {QStringLiteral("remove a type (list setup, tree built again)"), kNoGoal,
         MeasureRemoveType},
        {QStringLiteral("undo of a removed type"),
         {QStringLiteral("remove a type (list setup, tree built again)"), 1},
         MeasureUndoRemovedType},
        {QStringLiteral("recovery file, whole catalog (UI thread's longest turn)"),
         {QString(), 50, 100000, QString()},
         MeasureRecoverySnapshot},
        {QStringLiteral("recovery file, whole catalog (all turns, until the write starts)"),
         kNoGoal, MeasureRecoverySnapshotTurns},
        {QStringLiteral("recovery file after a venue typed (UI thread's part)"),
         {QString(), 50, 100000, QString()},
         MeasureRecoveryAfterTyping},
        {QStringLiteral("compare two catalogs (90 % in common, both read)"),
         {kParseFloor, 1},
         MeasureCompareLoaded},
        {QStringLiteral("compare two catalogs (reading the other)"),
         {kParseFloor, 2},
         MeasureCompareWithLoad},
        {QStringLiteral("compare window (File > Compare, shown)"), kNoGoal, MeasureCompareWindow},
        {QStringLiteral("peak memory after opening (MiB)"),
         {kMemoryFloor, 1.5, 1000000, kMemoryFloor},
         MeasureMemory,
         0,
         true},
        // Shows on disk: the files do not change with the catalog's size, so these are
        // measured at 10,000 listings only. Verifying at 80 % of md5sum's speed or better is
        // taking at most 1.25 times its time.
        {kMd5sum, kNoGoal, MeasureMd5sumOfLargeShow, 10000},
        {QStringLiteral("verify a 1 GB show by its .md5 (page cache)"),
         {kMd5sum, 1.25, 0, QString()},
         MeasureVerifyLargeShow,
         10000},
        {QStringLiteral("scan 10,000 show folders of 10 FLAC files (page cache)"),
         {QString(), 3000, 0, QString()},
         MeasureScanCollection,
         10000},
    };
    return table;
}
