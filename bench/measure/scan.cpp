// Shows on disk: verifying a large show by its .md5 file beside md5sum reading the same files,
// and scanning a collection of 10,000 show folders. The files are made once per run in a
// temporary folder and read once before they are timed, so that they are in the page cache.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "Bench.h"
#include "FlacFixtures.h"
#include "scan/ChecksumVerifier.h"
#include "scan/FolderWork.h"
#include "scan/ShowReader.h"

namespace {

constexpr int kTimes = 3;  // the figures do not depend on the catalog's size

QByteArray Md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray EncodedFlac(const QString& scratch, const TestFlac& flac) {
    if (!WriteTestFlac(scratch, flac))
        return {};
    QFile file(scratch);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One show of about 1 GB: 32 FLAC files of 32 MB (eight different recordings of noise,
// which FLAC cannot make smaller), listed in an .md5 file.
struct LargeShow {
    QTemporaryDir dir;
    QString folder;
    QStringList files;
    bool ok = false;

    LargeShow() {
        folder = dir.filePath(QStringLiteral("gd1990-03-29.sbd.flac24"));
        QDir().mkpath(folder);
        QByteArray md5;
        for (int v = 0; v < 8; ++v) {
            TestFlac flac;
            flac.sampleRate = 44100;
            flac.noise = true;
            flac.seed = unsigned(v + 1);
            flac.frames = 32ull * 1024 * 1024 / 4;  // 16-bit stereo: 4 bytes a frame
            const QByteArray bytes =
                EncodedFlac(dir.filePath(QStringLiteral("scratch.flac")), flac);
            if (bytes.isEmpty())
                return;
            for (int copy = 0; copy < 4; ++copy) {
                const QString name =
                    QStringLiteral("d%1t%2.flac").arg(copy + 1).arg(v + 1, 2, 10, QLatin1Char('0'));
                if (!WriteBytes(folder + u'/' + name, bytes))
                    return;
                files << folder + u'/' + name;
                md5 += Md5Hex(bytes) + " *" + name.toUtf8() + "\r\n";
            }
        }
        ok = WriteBytes(folder + QStringLiteral("/show.md5"), md5);
    }
};

// 10,000 show folders under one root, each of ten small FLAC files, an info file and an .ffp.
struct Collection {
    QTemporaryDir dir;
    QString root;
    bool ok = false;

    Collection() {
        root = dir.filePath(QStringLiteral("shows"));
        QVector<QByteArray> tracks;
        for (int t = 0; t < 10; ++t) {
            TestFlac flac;
            flac.seed = unsigned(t + 1);
            flac.frames = 4000;
            tracks << EncodedFlac(dir.filePath(QStringLiteral("scratch.flac")), flac);
            if (tracks.last().isEmpty())
                return;
        }
        const QByteArray info =
            "Grateful Dead\r\n1977-05-08\r\nBarton Hall, Cornell University\r\nIthaca, NY\r\n\r\n"
            "Source: SBD > Reel > DAT > CD\r\n\r\n"
            "d1t01 - New Minglewood Blues\r\nd1t02 - Loser\r\nd1t03 - El Paso\r\n"
            "d1t04 - They Love Each Other\r\nd1t05 - Jack Straw\r\nd2t01 - Deal\r\n"
            "d2t02 - Lazy Lightning >\r\nd2t03 - Supplication\r\nd2t04 - Brown Eyed Women\r\n"
            "d2t05 - Mama Tried\r\n";
        for (int s = 0; s < 10000; ++s) {
            const QString name = QStringLiteral("gd19%1-%2-%3.sbd.taper%4.%5.flac16")
                                     .arg(60 + s % 40)
                                     .arg(1 + s % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + s % 28, 2, 10, QLatin1Char('0'))
                                     .arg(s % 7)
                                     .arg(10000 + s);
            const QString folder =
                root + QStringLiteral("/%1/").arg(s / 100, 3, 10, QLatin1Char('0')) + name;
            if (!QDir().mkpath(folder) || !WriteBytes(folder + QStringLiteral("/info.txt"), info))
                return;
            QByteArray ffp;
            for (int t = 0; t < tracks.size(); ++t) {
                const QString track =
                    QStringLiteral("t%1.flac").arg(t + 1, 2, 10, QLatin1Char('0'));
                if (!WriteBytes(folder + u'/' + track, tracks[t]))
                    return;
                ffp += track.toUtf8() + ":0123456789abcdef0123456789abcdef\r\n";
            }
            if (!WriteBytes(folder + QStringLiteral("/show.ffp"), ffp))
                return;
        }
        ok = true;
    }
};

LargeShow& TheLargeShow() {
    static std::unique_ptr<LargeShow> show;
    if (!show) {
        std::fprintf(stderr, "    writing 1 GB of FLAC files...\n");
        show = std::make_unique<LargeShow>();
    }
    return *show;
}

Collection& TheCollection() {
    static std::unique_ptr<Collection> collection;
    if (!collection) {
        std::fprintf(stderr, "    writing 10,000 show folders...\n");
        collection = std::make_unique<Collection>();
    }
    return *collection;
}

double Timed(const std::function<bool()>& body, BenchContext& context) {
    std::vector<double> times;
    for (int i = 0; i < kTimes; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!body()) {
            context.addQuestions(1);  // a failed step: the figure measured nothing
            return 0;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(times);
}

bool RunMd5sum(const QStringList& files) {
    QProcess md5sum;
    md5sum.setStandardOutputFile(QProcess::nullDevice());
    md5sum.start(QStringLiteral("md5sum"), files);
    return md5sum.waitForFinished(600000) && md5sum.exitStatus() == QProcess::NormalExit &&
           md5sum.exitCode() == 0;
}

}  // namespace

// md5sum over the files of the large show, after one untimed read that puts them in the page
// cache: the speed the verification is held against.
double MeasureMd5sumOfLargeShow(BenchContext& context) {
    LargeShow& show = TheLargeShow();
    if (!show.ok || !RunMd5sum(show.files)) {
        context.addQuestions(1);
        return 0;
    }
    return Timed([&] { return RunMd5sum(show.files); }, context);
}

// The same files checked against the show's .md5 file, as Verify Checksums does for one
// listing (one folder: one thread, its files one after the other).
double MeasureVerifyLargeShow(BenchContext& context) {
    LargeShow& show = TheLargeShow();
    return Timed([&] { return show.ok && VerifyFolder(show.folder).passed(); }, context);
}

// Add Shows From Folder's walk and reading of every show (folder name, info file, the FLAC
// headers), on worker threads, with the files in the page cache (one untimed scan first).
double MeasureScanCollection(BenchContext& context) {
    Collection& collection = TheCollection();
    const auto scan = [&] {
        WorkProgress progress;
        return collection.ok && ScanFolderTree(collection.root, progress).size() == 10000;
    };
    if (!scan()) {
        context.addQuestions(1);
        return 0;
    }
    return Timed(scan, context);
}
