/*
 * Writes launchers with WriteDesktopShortcut into temporary folders and judges them by the files
 * that result. A launcher's Exec text is encoded in layers: the words are quoted, with percent
 * signs doubled, and then string escapes are laid over the whole value. The readers undo that from
 * the outside in, so ReadDesktopEntry has to run before SplitExec. Validate adds the judgement of
 * the desktop-file-validate program. The remaining tests look at file names, replacing, failures
 * and the user's own desktop folder.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "support/DesktopShortcut.h"
#include "support/QtShell.h"

namespace {

// Reads the keys of the [Desktop Entry] group with the string-value escapes undone, as a
// desktop would. A line that is not a key, a comment or a group header fails the parse.
std::optional<QHash<QString, QString>> ReadDesktopEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The header must match to the letter. Lines of other groups still have to be well
            // formed, but their keys are not kept.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Catches both a line without an equals sign (-1) and one with an empty key (0), before
        // the group is looked at.
        if (equals <= 0)
            return std::nullopt;
        if (!inEntry)
            continue;
        QString value;
        const QString raw = line.mid(equals + 1);
        for (int i = 0; i < raw.size(); ++i) {
            if (raw[i] != QLatin1Char('\\')) {
                value += raw[i];
                continue;
            }
            if (++i == raw.size())
                return std::nullopt;
            switch (raw[i].unicode()) {
                case 's':
                    value += QLatin1Char(' ');
                    break;
                case 'n':
                    value += QLatin1Char('\n');
                    break;
                case 't':
                    value += QLatin1Char('\t');
                    break;
                case 'r':
                    value += QLatin1Char('\r');
                    break;
                case '\\':
                    value += QLatin1Char('\\');
                    break;
                // An unknown escape is an error and not passed through. A quote inside an argument
                // therefore stands in the file as two backslashes and a quote: the pair becomes
                // one backslash here, and SplitExec then turns backslash and quote into the bare
                // quote.
                default:
                    return std::nullopt;
            }
        }
        keys.insert(line.left(equals), value);
    }
    return keys;
}

// Splits an (unescaped) Exec value into the program's words by the quoting rules of desktop
// entries; a field code or a reserved character outside quotes fails the parse, since it
// would let the line do something else than start the program with these words.
std::optional<QStringList> SplitExec(const QString& exec) {
    QStringList words;
    QString word;
    // Tells an empty quoted word from no word at all: "" yields one empty argument, while a run of
    // blanks yields none.
    bool inWord = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char(' ')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            // Quoted text joins whatever touches it, so a"b c"d is the single word ab cd.
            inWord = true;
            // Ends with i on the closing quote, which the outer loop then steps over; reaching the
            // end of the text first means the quote was left open.
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                if (exec[i] == QLatin1Char('"'))
                    break;
                if (exec[i] == QLatin1Char('\\')) {
                    // The length test comes first, so no character is read past the end. Just the
                    // quote, backtick, dollar and backslash may be escaped.
                    if (++i == exec.size() || !QStringLiteral("\"`$\\").contains(exec[i]))
                        return std::nullopt;
                }
                word += exec[i];
            }
        } else if (QStringLiteral("\t\n'><~|&;$*?#()`\\").contains(c)) {
            return std::nullopt;
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord)
        words << word;
    // Field codes: only %% (a literal %) may appear.
    for (QString& w : words) {
        // Runs on finished words, so a percent sign counts the same inside and outside quotes:
        // 100%% becomes 100%, while %f or a lone % at the end fails.
        QString plain;
        for (int i = 0; i < w.size(); ++i) {
            if (w[i] == QLatin1Char('%')) {
                if (i + 1 == w.size() || w[i + 1] != QLatin1Char('%'))
                    return std::nullopt;
                ++i;
            }
            plain += w[i];
        }
        w = plain;
    }
    return words;
}

// Returns an empty string when the validator has nothing to say, otherwise the text that the
// failing check will show.
QString Validate(const QString& path) {
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    // Also false when the program cannot be started, so a missing tool fails the test with a
    // message instead of passing unnoticed.
    if (!validate.waitForFinished(60000))
        return QStringLiteral("desktop-file-validate did not run (package desktop-file-utils)");
    const QString output = QString::fromUtf8(validate.readAll()).trimmed();
    if (validate.exitStatus() != QProcess::NormalExit || validate.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("desktop-file-validate failed") : output;
    return output;  // warnings count as failures too
}

}  // namespace

class TestDesktopShortcut : public QObject {
    Q_OBJECT
  private slots:
    void oddCatalogNamesComeBackExactly_data() {
        QTest::addColumn<QString>("shortcutName");
        QTest::addColumn<QString>("catalog");
        QTest::newRow("blanks, quotes, $, %, backslash")
            << QStringLiteral("My \"Best\" Shows")
            << QStringLiteral("My \"Best\" $HOME 100% back\\slash.xml");
        // Each percent sign has to be doubled in Exec: the %% of this name must stand there as
        // %%%%, which SplitExec halves again.
        QTest::newRow("field codes and command words")
            << QStringLiteral("Shows %f")
            << QStringLiteral("%f %u %%; rm -rf ~ `id` $(id) 'x'.xml");
        // This backslash sits right before the closing quote. The file needs four of them:
        // ReadDesktopEntry leaves two, SplitExec one, and the quote still closes the word.
        QTest::newRow("trailing backslash") << QStringLiteral("Odd") << QStringLiteral("a\\");
        QTest::newRow("line break and tab")
            << QStringLiteral("Two\nlines") << QStringLiteral("one\ntwo\tthree.xml");
        QTest::newRow("letters beyond ASCII")
            << QStringLiteral("Konzerte \u00fc") << QStringLiteral("B\u00f6se \u266b.xml");
    }
    void oddCatalogNamesComeBackExactly() {
        QFETCH(QString, shortcutName);
        QFETCH(QString, catalog);
        QTemporaryDir desktop;
        const QString target = QStringLiteral("/opt/Tape shelf/tapeshelf");
        QCOMPARE(WriteDesktopShortcut(desktop.path(), shortcutName, target, {catalog}, false),
                 ShortcutResult::Created);
        const QString path =
            QDir(desktop.path()).filePath(ShortcutFileName(shortcutName) + ".desktop");
        QVERIFY(QFile::exists(path));
        QCOMPARE(Validate(path), QString());

        const auto keys = ReadDesktopEntry(path);
        QVERIFY(keys);
        QCOMPARE(keys->value("Type"), QStringLiteral("Application"));
        QVERIFY(!keys->value("Name").contains(QLatin1Char('\n')));
        // Name is one line of display text, so simplified() turns the line break of the two-line
        // name into a blank. The catalog argument keeps its line break, as the comparison of words
        // below shows.
        QCOMPARE(keys->value("Name"), shortcutName.simplified());
        const auto words = SplitExec(keys->value("Exec"));
        QVERIFY2(words, qPrintable(keys->value("Exec")));
        QCOMPARE(*words, QStringList({target, catalog}));
        QVERIFY(QFileInfo(path).permissions() & QFileDevice::ExeOwner);
    }

    void fileNameStaysInTheDesktopFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << QStringLiteral("Shows Tapeshelf")
                               << QStringLiteral("Shows Tapeshelf");
        // Separators turn into blanks and dots at the front go, while dots further in stay, so
        // nothing is left that could lead to a parent folder or hide the file.
        QTest::newRow("parent folders")
            << QStringLiteral("../../.config/autostart/x") << QStringLiteral("config autostart x");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("etc passwd");
        QTest::newRow("backslashes") << QStringLiteral("a\\..\\b") << QStringLiteral("a .. b");
        QTest::newRow("hidden") << QStringLiteral(".Shows") << QStringLiteral("Shows");
        QTest::newRow("inner dots stay")
            << QStringLiteral("My..Shows 1.2") << QStringLiteral("My..Shows 1.2");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("a b");
        QTest::newRow("dots only") << QStringLiteral("..") << QString();
        QTest::newRow("separators only") << QStringLiteral(" / \\ ") << QString();
        // With .desktop added the name would have 258 bytes, over the 255 that common file systems
        // allow.
        QTest::newRow("too long") << QString(250, QLatin1Char('x')) << QString();
    }
    void fileNameStaysInTheDesktopFolder() {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QCOMPARE(ShortcutFileName(name), fileName);

        QTemporaryDir root;
        const QString desktop = root.filePath("Desktop");
        const ShortcutResult result =
            WriteDesktopShortcut(desktop, name, "/usr/bin/tapeshelf", {"Shows.xml"}, false);
        QCOMPARE(result,
                 fileName.isEmpty() ? ShortcutResult::InvalidName : ShortcutResult::Created);
        // Whatever the name, at most one file appears, and only in the desktop folder.
        QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        // For a refused name the folder may be missing or present but empty; either is accepted.
        // Hidden entries are listed too, so a file such as .Shows.desktop would show up.
        QCOMPARE(QDir(root.path()).entryList(all), fileName.isEmpty() && !QDir(desktop).exists()
                                                       ? QStringList()
                                                       : QStringList{"Desktop"});
        QCOMPARE(QDir(desktop).entryList(all),
                 fileName.isEmpty() ? QStringList() : QStringList{fileName + ".desktop"});
    }

    void existingShortcutIsReplacedOnlyWhenAsked() {
        QTemporaryDir desktop;
        const QString path = desktop.filePath("Shows.desktop");
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
        other.close();
        const QByteArray before = ReadFileBytes(path);

        QCOMPARE(
            WriteDesktopShortcut(desktop.path(), "Shows", "/usr/bin/tapeshelf", {"a.xml"}, false),
            ShortcutResult::Exists);
        QCOMPARE(ReadFileBytes(path), before);
        QCOMPARE(
            WriteDesktopShortcut(desktop.path(), "Shows", "/usr/bin/tapeshelf", {"a.xml"}, true),
            ShortcutResult::Created);
        QCOMPARE(SplitExec(ReadDesktopEntry(path)->value("Exec")),
                 QStringList({"/usr/bin/tapeshelf", "a.xml"}));
    }

    void foldersAndLinksAreNeverReplaced() {
        QTemporaryDir desktop;
        QVERIFY(QDir(desktop.path()).mkdir("Folder.desktop"));
        const QString outside = desktop.filePath("outside.txt");
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
        file.close();
        QVERIFY(QFile::link(outside, desktop.filePath("Link.desktop")));

        for (const char* name : {"Folder", "Link"}) {
            QCOMPARE(WriteDesktopShortcut(desktop.path(), name, "/usr/bin/tapeshelf", {}, false),
                     ShortcutResult::Exists);
            // Asking to replace changes the answer from Exists to Failed but must not touch the
            // folder or the link's target.
            QCOMPARE(WriteDesktopShortcut(desktop.path(), name, "/usr/bin/tapeshelf", {}, true),
                     ShortcutResult::Failed);
        }
        QVERIFY(QFileInfo(desktop.filePath("Folder.desktop")).isDir());
        QCOMPARE(ReadFileBytes(outside), QByteArray("keep"));
    }

    void unwritableDesktopFails() {
        QTemporaryDir root;
        QFile blocker(root.filePath("Desktop"));  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A file in the folder's place stops even a superuser, whom permission bits would not.
        QCOMPARE(WriteDesktopShortcut(root.filePath("Desktop"), "Shows", "/usr/bin/tapeshelf", {},
                                      false),
                 ShortcutResult::Failed);
    }

    void controlCharacterInAnArgumentIsRefused() {
        QTemporaryDir desktop;
        // The literal is split because b is a hex digit and would otherwise be read as part of
        // \x01. The refusal must leave no file behind, hence the check for an empty folder.
        QCOMPARE(WriteDesktopShortcut(desktop.path(), "Shows", "/usr/bin/tapeshelf",
                                      {QStringLiteral("a\x01"
                                                      "b.xml")},
                                      false),
                 ShortcutResult::InvalidName);
        QVERIFY(QDir(desktop.path()).isEmpty());
    }

    void shellWritesIntoTheUsersDesktopFolder() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Both variables move to the temporary home, since desktop folder settings are looked up
        // below XDG_CONFIG_HOME and the tester's own must not count.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        const QString desktop = DesktopFolder();
        QtShell shell;
        const ShortcutResult first =
            shell.createShortcut("Shows Tapeshelf", "/usr/bin/tapeshelf", {"Shows.xml"}, false);
        const ShortcutResult second =
            shell.createShortcut("Shows Tapeshelf", "/usr/bin/tapeshelf", {"Shows.xml"}, false);
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave later tests with the temporary home.
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);

        QCOMPARE(desktop, home.filePath("Desktop"));
        QCOMPARE(first, ShortcutResult::Created);
        QCOMPARE(second, ShortcutResult::Exists);
        QVERIFY(QFile::exists(home.filePath("Desktop/Shows Tapeshelf.desktop")));
    }
};

// The .moc include has to follow: the class is defined in a .cpp file, so its meta-object code
// must be compiled along with it.
QTEST_MAIN(TestDesktopShortcut)
#include "test_DesktopShortcut.moc"
