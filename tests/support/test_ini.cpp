#include <QDir>
#include <QTest>

#include "TestHelpers.h"
#include "support/AppError.h"
#include "support/clsINI.h"

// The settings file class: what it reads from a file, what it writes back, and how it
// reports a file it cannot write.
class IniTest : public QObject {
    Q_OBJECT

    // Loads `content` into a fresh instance over a file in `folder`.
    static void Load(clsINI& ini, const ProgramFolder& folder, const QByteArray& content) {
        // The file is on disk before LoadINI runs, and the path that write() returns goes straight
        // into it, so ini.FileName() can later be used to read the same file back.
        ini.LoadINI(folder.write(QStringLiteral("test.ini"), content));
    }

  private slots:
    // Reading a file and writing it back: comments, blank lines and lines without "=" go,
    // one empty line separates sections, keys are sorted, names and values stay untrimmed.
    void fileIsWrittenBackInItsCanonicalForm_data() {
        // The column names and types must match the QFETCH calls in the test function, because a
        // mismatch shows up at run time and not when compiling.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("comment and blank line")
            << QByteArray("[A]\r\nx=1\r\n\r\n; a comment\r\n[B]\r\ny=2\r\n")
            << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
        // The input also lacks a line end after its last line, and y=2 is still read. The output
        // gets CRLF everywhere, including after that last line.
        QTest::newRow("LF line ends are read")
            << QByteArray("[A]\nx=1\n[B]\ny=2") << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
        // The first equal sign splits the line, so the name is "url" and the value "a=b".
        QTest::newRow("value keeps later equal signs")
            << QByteArray("[S]\r\nurl=a=b\r\n") << QByteArray("[S]\r\nurl=a=b\r\n");
        // Compared as text, "10" would come before "2"; compared as numbers, 2 comes first. Names
        // that are not numbers follow after them.
        QTest::newRow("numeric keys first, in numeric order")
            << QByteArray("[S]\r\nb=1\r\na=2\r\n10=3\r\n2=4\r\n")
            << QByteArray("[S]\r\n2=4\r\n10=3\r\na=2\r\nb=1\r\n");
        // Names that are not numbers compare by character code, so B (66) and Left (76) come
        // before left (108). Left and left differ in case and stay two separate keys.
        QTest::newRow("negative numbers and character-code order")
            << QByteArray("[S]\r\nleft=1\r\nLeft=2\r\n5=3\r\n-7=4\r\nB=5\r\n")
            << QByteArray("[S]\r\n-7=4\r\n5=3\r\nB=5\r\nLeft=2\r\nleft=1\r\n");
        // The character "!" (33) lies below "0" (48), yet !a still goes behind 5, so numbers form
        // a group of their own. The line "=3" is a key with an empty name, which sorts before
        // "!a".
        QTest::newRow("names before the digits come after the numeric keys")
            << QByteArray("[S]\r\n!a=1\r\n5=2\r\n=3\r\n")
            << QByteArray("[S]\r\n5=2\r\n=3\r\n!a=1\r\n");
        // The key 5 has to move in front of both empty names without swapping them: first, 5,
        // second becomes 5, first, second.
        QTest::newRow("duplicates of a name before the digits stay in file order")
            << QByteArray("[S]\r\n=first\r\n5=a\r\n=second\r\n")
            << QByteArray("[S]\r\n5=a\r\n=first\r\n=second\r\n");
        // The name is what remains after the first and the last character of the line are cut off,
        // whatever the last one is: "[Name" gives "Nam", and writing adds the bracket again.
        QTest::newRow("header without closing bracket")
            << QByteArray("[Name\r\nk=v\r\n") << QByteArray("[Nam]\r\nk=v\r\n");
        // The same cut turns "[Name]x" into the name "Name]", so the written header ends in two
        // brackets.
        QTest::newRow("header with text after the bracket")
            << QByteArray("[Name]x\r\nk=v\r\n") << QByteArray("[Name]]\r\nk=v\r\n");
        // Sections of the same name are neither merged nor dropped, and the empty line between
        // them is written as between any other two.
        QTest::newRow("duplicate sections stay two")
            << QByteArray("[A]\r\nx=1\r\n[A]\r\nx=2\r\n")
            << QByteArray("[A]\r\nx=1\r\n\r\n[A]\r\nx=2\r\n");
        // Sorting looks at the names alone and is stable, so x=2 stays ahead of x=1 although its
        // value is larger.
        QTest::newRow("duplicate keys stay in file order")
            << QByteArray("[A]\r\nx=2\r\nx=1\r\n") << QByteArray("[A]\r\nx=2\r\nx=1\r\n");
        // The name here is " k " and the value " v ", blanks included, so a lookup for "k" would
        // be a different name.
        QTest::newRow("blanks around the equal sign are kept")
            << QByteArray("[A]\r\n k = v \r\n") << QByteArray("[A]\r\n k = v \r\n");
        // The key orphan stands before any header and so has no section to belong to.
        QTest::newRow("lines without equal sign and keys before a header are dropped")
            << QByteArray("orphan=1\r\n[A]\r\njunk\r\nk=v\r\n") << QByteArray("[A]\r\nk=v\r\n");
        // No sections must give zero bytes, not a lone line end.
        QTest::newRow("empty file stays empty") << QByteArray() << QByteArray();
        QTest::newRow("paths and percent signs stay as they are")
            << QByteArray("[MRU]\r\n0=C:\\Music\\100% Live.xml\r\n")
            << QByteArray("[MRU]\r\n0=C:\\Music\\100% Live.xml\r\n");
    }
    // The comparison is made on bytes and not on decoded text, so a wrong line end or a missing
    // last one fails the row.
    void fileIsWrittenBackInItsCanonicalForm() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, written);
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, content);
        ini.SaveFile();
        QCOMPARE(ReadFileBytes(ini.FileName()), written);
    }

    // With two sections [A] in the file, lookups by name stop at the first one, while counts and
    // positions still see both.
    void readsFindTheFirstOfDuplicates() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, "[A]\r\nx=1\r\nx=2\r\n[A]\r\nx=3\r\ny=4\r\n[B]\r\nLeft=5\r\n");
        QCOMPARE(ini.NumberOfSections(), 3);
        // Just the keys of the first [A] count, x twice; those of the second are not added.
        QCOMPARE(ini.NumberOfKeys(QStringLiteral("A")), 2);
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
        // y lives only in the second [A], which lookups never reach.
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("none")),
                 QStringLiteral("none"));
        // Names are matched with case, so "left" does not find Left, and without a default the
        // answer is an empty text.
        QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("left")), QString());
        // The write changes the first x of the first [A]. The second x and the x in the other [A]
        // keep their values 2 and 3.
        ini.WriteValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("9"));
        QCOMPARE(ReadFileBytes(ini.FileName()),
                 QByteArray("[A]\r\nx=9\r\nx=2\r\n\r\n[A]\r\nx=3\r\ny=4\r\n\r\n[B]\r\nLeft=5\r\n"));
        // One call removes one section. The second [A] moves up to position 0 and becomes the one
        // lookups find, so x now reads 3.
        ini.DeleteSection(QStringLiteral("A"));
        QCOMPARE(ini.SectionName(0), QStringLiteral("A"));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("3"));
    }

    // A numeric key twice in a section: the first is read, both are written back in the
    // order they were read, the first one's value changed by a write.
    void duplicateNumericKeysKeepTheirOrder() {
        // The file holds the keys as 5, 2, 5, so the duplicates are not even neighbours before
        // they are sorted.
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, "[MRU]\r\n5=first\r\n2=two\r\n5=second\r\n");
        QCOMPARE(ini.ReadString(QStringLiteral("MRU"), QStringLiteral("5")),
                 QStringLiteral("first"));
        QCOMPARE(ini.NumberOfKeys(QStringLiteral("MRU")), 3);
        // The value written equals the one already there, but the file is still rewritten: the
        // order on disk changes from 5, 2, 5 to 2, 5, 5.
        ini.WriteValue(QStringLiteral("MRU"), QStringLiteral("2"), QStringLiteral("two"));
        QCOMPARE(ReadFileBytes(ini.FileName()),
                 QByteArray("[MRU]\r\n2=two\r\n5=first\r\n5=second\r\n"));
        ini.WriteValue(QStringLiteral("MRU"), QStringLiteral("5"), QStringLiteral("changed"));
        QCOMPARE(ReadFileBytes(ini.FileName()),
                 QByteArray("[MRU]\r\n2=two\r\n5=changed\r\n5=second\r\n"));
    }

    // A default can be of several types and is turned into text. Booleans become "True" and
    // "False" with a capital, unlike QVariant's own conversion, which gives lower case.
    void readStringDefaults_data() {
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QVariant() << QString();
        QTest::newRow("true") << QVariant(true) << QStringLiteral("True");
        QTest::newRow("false") << QVariant(false) << QStringLiteral("False");
        QTest::newRow("number") << QVariant(5) << QStringLiteral("5");
        QTest::newRow("text") << QVariant(QStringLiteral("x y")) << QStringLiteral("x y");
    }
    // A missing key and a missing section must give the same default, and a key that exists must
    // ignore it.
    void readStringDefaults() {
        QFETCH(QVariant, defaultValue);
        QFETCH(QString, expected);
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, "[S]\r\nk=v\r\n");
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("missing"), defaultValue),
                 expected);
        QCOMPARE(ini.ReadString(QStringLiteral("Missing"), QStringLiteral("k"), defaultValue),
                 expected);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), defaultValue),
                 QStringLiteral("v"));
    }

    // Halves go to the nearest even number, both for values from the file and for defaults: 2.5
    // gives 2 and 3.5 gives 4. The default is a double so that it can hold a half as well.
    void readLongRoundsToEven_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("defaultValue");
        QTest::addColumn<int>("expected");
        // Reading takes the longest number at the start and ignores what follows it, so "12abc" is
        // 12.
        QTest::newRow("trailing letters") << QByteArray("k=12abc") << 7.0 << 12;
        QTest::newRow("2.5 to 2") << QByteArray("k=2.5") << 7.0 << 2;
        QTest::newRow("3.5 to 4") << QByteArray("k=3.5") << 7.0 << 4;
        QTest::newRow("-2.5 to -2") << QByteArray("k=-2.5") << 7.0 << -2;
        // Just above the half the nearest number wins again, so an even neighbour below does not
        // pull 2.51 down.
        QTest::newRow("2.51 to 3") << QByteArray("k=2.51") << 7.0 << 3;
        // A key that is there but has no value counts as found, so the default of 7 must not show
        // up. It applies to missing keys alone.
        QTest::newRow("empty value is 0, not the default") << QByteArray("k=") << 7.0 << 0;
        QTest::newRow("text is 0") << QByteArray("k=abc") << 7.0 << 0;
        // Blanks are skipped between digits too, not just in front, so " 4 2" reads as 42.
        QTest::newRow("blanks are skipped") << QByteArray("k= 4 2") << 7.0 << 42;
        QTest::newRow("exponent") << QByteArray("k=1e3") << 7.0 << 1000;
        // An "e" without digits after it is not part of the number, so the 3 in front of it still
        // counts.
        QTest::newRow("dangling exponent") << QByteArray("k=3e") << 7.0 << 3;
        QTest::newRow("missing key gives the default") << QByteArray("other=1") << 7.0 << 7;
        QTest::newRow("default 6.5 rounds to 6") << QByteArray("other=1") << 6.5 << 6;
        QTest::newRow("default 7.5 rounds to 8") << QByteArray("other=1") << 7.5 << 8;
    }
    void readLongRoundsToEven() {
        QFETCH(QByteArray, line);
        QFETCH(double, defaultValue);
        QFETCH(int, expected);
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        // Each row supplies the single line of section S. The rows with "other=1" leave k missing,
        // which is how the default comes into play.
        Load(ini, folder, "[S]\r\n" + line + "\r\n");
        QCOMPARE(ini.ReadLong(QStringLiteral("S"), QStringLiteral("k"), defaultValue), expected);
    }

    // The largest 32-bit signed number is 2147483647. A value of 3000000000 has to raise an error
    // and must not wrap around to a negative number or fall back to the default.
    void readLongBeyond32BitsIsAnOverflow() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, "[S]\r\nk=3000000000\r\n");
        try {
            ini.ReadLong(QStringLiteral("S"), QStringLiteral("k"), 0);
            // Reached when ReadLong returns normally; without it the test would pass although
            // nothing was thrown.
            QFAIL("no error");
        } catch (const AppError& error) {
            QCOMPARE(error.number(), ErrorNumber::Overflow);
        }
    }

    // New keys are placed by the same order that loading uses, whatever order they are written in.
    void writeValueKeepsSortOrderAndPositions() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        // Nothing was written under this name before, and loading it gives zero sections instead
        // of an error.
        ini.LoadINI(folder.file(QStringLiteral("new.ini")));
        QCOMPARE(ini.NumberOfSections(), 0);
        // The first write also creates the section S. The list mixes numbers, a negative number
        // and both cases, and starts with the key that must end up last.
        for (const char* key : {"b", "10", "B", "2", "-1", "a"})
            ini.WriteValue(QStringLiteral("S"), QString::fromLatin1(key), QStringLiteral("v"));
        QStringList order;
        for (int k = 0; k < ini.NumberOfKeys(QStringLiteral("S")); ++k)
            order << ini.KeyName(QStringLiteral("S"), k);
        QCOMPARE(order, (QStringList{"-1", "2", "10", "B", "a", "b"}));
        // A changed value keeps its key where it is.
        ini.WriteValue(QStringLiteral("S"), QStringLiteral("10"), QStringLiteral("changed"));
        // Position 2 is the third key, behind -1 and 2.
        QCOMPARE(ini.KeyName(QStringLiteral("S"), 2), QStringLiteral("10"));
        QCOMPARE(ReadFileBytes(ini.FileName()),
                 QByteArray("[S]\r\n-1=v\r\n2=v\r\n10=changed\r\nB=v\r\na=v\r\nb=v\r\n"));
    }

    // LoadINI remembers the path even though there is no content to read, and the first WriteValue
    // saves to it without a separate SaveFile call.
    void writeValueCreatesTheNamedFile() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        const QString path = folder.file(QStringLiteral("missing.ini"));
        ini.LoadINI(path);
        QCOMPARE(ini.FileName(), path);
        ini.WriteValue(QStringLiteral("Settings"), QStringLiteral("WrongDate"),
                       QStringLiteral("True"));
        QCOMPARE(ReadFileBytes(path), QByteArray("[Settings]\r\nWrongDate=True\r\n"));
    }

    // Renaming works in memory alone, by position: the value 1 stays with its key, and z remains
    // at 0 although it would sort behind b. The file keeps its old bytes because setKeyName does
    // not save.
    void renamingAKeyLeavesItInPlaceAndUnwritten() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        const QByteArray content("[S]\r\na=1\r\nb=2\r\n");
        Load(ini, folder, content);
        ini.setKeyName(QStringLiteral("S"), 0, QStringLiteral("z"));
        ini.setKeyName(QStringLiteral("Missing"), 0, QStringLiteral("y"));  // nothing happens
        QCOMPARE(ini.KeyName(QStringLiteral("S"), 0), QStringLiteral("z"));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("z")), QStringLiteral("1"));
        QCOMPARE(ReadFileBytes(ini.FileName()), content);
        // An unknown section gives an empty name and a count of 0. That differs from a wrong
        // position inside a section that exists, which is an error.
        QCOMPARE(ini.KeyName(QStringLiteral("Missing"), 0), QString());
        QCOMPARE(ini.NumberOfKeys(QStringLiteral("Missing")), 0);
    }

    void positionsOutOfRangeAreErrors() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, "[S]\r\na=1\r\n");
        // Turns a call into the number of the AppError it throws. Both return statements must have
        // the same type, as the lambda's return type is deduced from them.
        const auto errorNumber = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const AppError& error) {
                return error.number();
            }
            // Zero means that nothing was thrown, so a call that wrongly succeeds fails the
            // comparison.
            return 0;
        };
        // With one section, 0 is the sole valid position; 1 is the first one past the end.
        QCOMPARE(errorNumber([&] { ini.SectionName(1); }), ErrorNumber::OutOfRange);
        QCOMPARE(errorNumber([&] { ini.SectionName(-1); }), ErrorNumber::OutOfRange);
        QCOMPARE(errorNumber([&] { ini.KeyName(QStringLiteral("S"), 1); }),
                 ErrorNumber::OutOfRange);
        QCOMPARE(errorNumber([&] { ini.setKeyName(QStringLiteral("S"), 5, QStringLiteral("x")); }),
                 ErrorNumber::OutOfRange);
    }

    // Deleting rewrites the file even when nothing was found: a file changed behind the
    // program's back gets the program's contents again.
    void deletingRewritesTheFileEvenWhenNothingIsFound() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, "[S]\r\na=1\r\n");
        folder.write(QStringLiteral("test.ini"), "changed elsewhere");
        // Memory still holds a=1, and the save that follows the fruitless search puts it back over
        // the foreign text.
        ini.DeleteKey(QStringLiteral("S"), QStringLiteral("nope"));
        QCOMPARE(ReadFileBytes(ini.FileName()), QByteArray("[S]\r\na=1\r\n"));
        folder.write(QStringLiteral("test.ini"), "changed elsewhere");
        ini.DeleteSection(QStringLiteral("Nope"));
        QCOMPARE(ReadFileBytes(ini.FileName()), QByteArray("[S]\r\na=1\r\n"));
        // Removing the last key leaves its section in place, so the header is still written.
        // Removing the section as well leaves no bytes.
        ini.DeleteKey(QStringLiteral("S"), QStringLiteral("a"));
        QCOMPARE(ReadFileBytes(ini.FileName()), QByteArray("[S]\r\n"));
        ini.DeleteSection(QStringLiteral("S"));
        QCOMPARE(ReadFileBytes(ini.FileName()), QByteArray());
    }

    // With saving switched off, a write still changes memory, so reading gives the new value while
    // the file stays as it was loaded.
    void noSaveWhenSavingIsNotAllowed() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        Load(ini, folder, "[S]\r\na=1\r\n");
        ini.setAllowSaveFile(false);
        ini.WriteValue(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("b")), QStringLiteral("2"));
        QCOMPARE(ReadFileBytes(ini.FileName()), QByteArray("[S]\r\na=1\r\n"));
    }

    // Without LoadINI there is no file name, so the save inside WriteValue fails. The failure is
    // reported in a message box and not thrown, and the value stays in memory.
    void writeBeforeLoadReportsTheFailedSave() {
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        // The answer must be queued first, because the box opens while WriteValue is still
        // running.
        dialogs.answerMessage(MsgAnswer::OK);
        ini.WriteValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(dialogs.count(ScriptedQuestions::Kind::Message), 1);
        // With no file name known, the text goes straight from the first sentence to the cause,
        // without a line for the path.
        QCOMPARE(dialogs.last().text,
                 QStringLiteral("The settings could not be saved.\r\n\r\nBad file name or number"));
        QCOMPARE(dialogs.last().title, QStringLiteral("Could not save INI file."));
        QCOMPARE(dialogs.last().buttons, MsgButtons::OK);
        QCOMPARE(dialogs.last().icon, MsgIcon::Critical);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("v"));
    }

    // A file that cannot be replaced keeps its old contents; memory keeps the new value.
    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::newRow("folder not writable") << true << qint64(-1);
        // The old content takes 10 bytes and fits. The new line "b=..." adds 33 more, so writing
        // 43 bytes breaks off at the limit of 20.
        QTest::newRow("disk full half way") << false << qint64(20);
    }
    void failedSaveKeepsTheOldFile() {
        QFETCH(bool, readOnlyFolder);
        QFETCH(qint64, fileSizeLimit);
        ProgramFolder folder;
        const QByteArray content("[S]\r\na=1\r\n");
        const QString path = folder.write(QStringLiteral("test.ini"), content);
        if (readOnlyFolder)
            MakeFolderReadOnly(folder.path());
        // The limits apply to the child process, so the test program itself can go on writing
        // files. Checks inside the child are folded into one number, 0 for success, which the
        // parent compares.
        const int result = RunInChildProcess(
            [&] {
                ScriptedQuestions dialogs;
                clsINI ini(dialogs);
                ini.LoadINI(path);
                dialogs.answerMessage(MsgAnswer::OK);
                ini.WriteValue(QStringLiteral("S"), QStringLiteral("b"),
                               QStringLiteral("a value longer than the limit"));
                // The text must open with the sentence and the full path and close with the cause,
                // which differs between the two rows. What lies between is left open.
                const bool reported =
                    dialogs.count(ScriptedQuestions::Kind::Message) == 1 &&
                    dialogs.last().text.startsWith(
                        QStringLiteral("The settings could not be saved.\r\n\r\n") +
                        QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n")) &&
                    dialogs.last().text.endsWith(
                        readOnlyFolder
                            ? QStringLiteral("The folder %1 cannot be written, so the settings "
                                             "file could not be saved safely (Permission denied).")
                                  .arg(QDir::toNativeSeparators(folder.path()))
                            : QStringLiteral("File too large")) &&
                    dialogs.last().title == QStringLiteral("Could not save INI file.");
                const bool kept = ini.ReadString(QStringLiteral("S"), QStringLiteral("b")) ==
                                  QStringLiteral("a value longer than the limit");
                return reported && kept ? 0 : 1;
            },
            ChildLimits{fileSizeLimit, readOnlyFolder});
        // Comes before the checks because a failing QCOMPARE returns at once and would leave the
        // folder read-only.
        MakeFolderWritable(folder.path());
        QCOMPARE(result, 0);
        QCOMPARE(ReadFileBytes(path), content);
        // No half-written or temporary file may remain beside the settings file after the failure.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"test.ini"});
    }

    void unreadableFileIsAnError() {
        ProgramFolder folder;
        const QString path = folder.write(QStringLiteral("test.ini"), "[S]\r\na=1\r\n");
        // With write permission alone the file exists but cannot be opened for reading, which must
        // be told apart from a missing file, where loading succeeds with no sections.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        MakeFolderReadOnly(folder.path());
        // The child returns 0 for the expected error, 2 for an AppError with another number and 1
        // when loading succeeds.
        const int result = RunInChildProcess(
            [&] {
                ScriptedQuestions dialogs;
                clsINI ini(dialogs);
                try {
                    ini.LoadINI(path);
                } catch (const AppError& error) {
                    return error.number() == ErrorNumber::PathFileAccess ? 0 : 2;
                }
                return 1;
            },
            ChildLimits{-1, true});
        MakeFolderWritable(folder.path());
        QCOMPARE(result, 0);
    }

    // Catalog and type names become section and key names: whatever they hold, each stays on
    // its own line and reads back as it was, and the rest of the file is untouched.
    void dangerousNamesStayOnTheirLine_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("key looks like a header") << "Shows"
                                                 << "[MRU]"
                                                 << "1";
        QTest::newRow("key holds an equal sign") << "Shows"
                                                 << "a=b"
                                                 << "c=d";
        QTest::newRow("key looks like a comment") << "Shows"
                                                  << ";Live"
                                                  << "1";
        // Written as it is, this key would start a second [MRU] section in the file.
        QTest::newRow("key holds a line break") << "Shows"
                                                << "Live\r\n[MRU]"
                                                << "1";
        QTest::newRow("value holds a line break") << "Shows"
                                                  << "Live"
                                                  << "1\r\n0=evil";
        // Loading accepts a lone LF as a line end, so it must be kept out of the written text just
        // like CRLF.
        QTest::newRow("value holds a lone LF") << "Shows"
                                               << "Live"
                                               << "1\n[MRU]\n0=evil";
        QTest::newRow("section holds a line break") << "Shows]\r\n[MRU"
                                                    << "0"
                                                    << "evil";
        QTest::newRow("section holds a lone CR") << "Shows\r0=evil"
                                                 << "k"
                                                 << "v";
        // These texts hold nothing harmful but resemble what escaping produces, so they must not
        // be decoded into something else on reading.
        QTest::newRow("texts that start like an escape") << "%%Shows"
                                                         << "%%41"
                                                         << "%%0A";
        // A real line feed and the literal characters "%0A" appear side by side here, and reading
        // back has to keep them apart.
        QTest::newRow("percent signs around harmful characters") << "50%\n"
                                                                 << "%0A="
                                                                 << "%\r";
        QTest::newRow("empty names") << ""
                                     << ""
                                     << "";
        QTest::newRow("brackets inside are harmless") << "Shows [1999]"
                                                      << "Live [A]"
                                                      << "[x]";
    }
    void dangerousNamesStayOnTheirLine() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        // The section [MRU] comes first with a key 0, the very names that the harmful rows try to
        // imitate or overwrite.
        Load(ini, folder, "[MRU]\r\n0=keep\r\n");
        ini.WriteValue(section, key, value);

        const QByteArray written = ReadFileBytes(ini.FileName());
        QCOMPARE(written.count("\r\n"), 5);  // two headers, two keys, one empty line
        // Together with the count of CRLF pairs this shows that no CR or LF stands alone.
        QCOMPARE(written.count('\r'), 5);
        QCOMPARE(written.count('\n'), 5);
        QVERIFY(written.startsWith("[MRU]\r\n0=keep\r\n\r\n"));

        // A second instance reads from disk, so the names have to survive the trip through the
        // file and cannot come from the first one's memory.
        clsINI reread(dialogs);
        reread.LoadINI(ini.FileName());
        QCOMPARE(reread.NumberOfSections(), 2);
        QCOMPARE(reread.SectionName(1), section);
        QCOMPARE(reread.NumberOfKeys(section), 1);
        QCOMPARE(reread.KeyName(section, 0), key);
        QCOMPARE(reread.ReadString(section, key), value);
        QCOMPARE(reread.NumberOfKeys(QStringLiteral("MRU")), 1);
        QCOMPARE(reread.ReadString(QStringLiteral("MRU"), QStringLiteral("0")),
                 QStringLiteral("keep"));
        // Saving what was read must give the same bytes, or names would change a little more with
        // each load and save.
        reread.SaveFile();
        QCOMPARE(ReadFileBytes(ini.FileName()), written);
    }

    // Brackets inside a name, a semicolon or equal sign inside a value, and percent signs in these
    // places do not disturb the line structure, so they go out without escaping.
    void harmlessNamesAreWrittenAsTheyAre() {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI ini(dialogs);
        ini.LoadINI(folder.file(QStringLiteral("plain.ini")));
        ini.WriteValue(QStringLiteral("Shows [1999]"), QStringLiteral("Live [A] 100%"),
                       QStringLiteral("a=b;c [d] %0A"));
        QCOMPARE(ReadFileBytes(ini.FileName()),
                 QByteArray("[Shows [1999]]\r\nLive [A] 100%=a=b;c [d] %0A\r\n"));
    }
};

// Runs without a graphical application, which suffices because the message boxes are scripted.
QTEST_GUILESS_MAIN(IniTest)
#include "test_ini.moc"
