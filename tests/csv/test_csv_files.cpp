/*
 * Checks that rows written by CsvWriter come out as exact bytes and read back unchanged, and that
 * ReadCsvBytes and ReadCsvFile find delimiter, encoding and rows or refuse the input with a
 * message. A slot ending in `_data` fills a table, which Qt Test feeds row by row to the slot of
 * the same name. Parsed tables are compared cell by cell or as flat text. The large tests build
 * megabytes in memory, so that reading in stretches has edges to get wrong.
 */
#include <QTest>
#include <vector>

#include "TestHelpers.h"
#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"

// Writing and reading CSV files: quoting, delimiters, encodings, ragged rows, and files that
// are no CSV at all.
class CsvFilesTest : public QObject {
    Q_OBJECT

    static QString Rows(const CsvTable& table) {
        // An empty cell leaves nothing beside its bar and a blank row nothing between two slashes:
        // "a//b" is three rows. Test cells must therefore hold neither "|" nor "/".
        QStringList rows;
        for (int r = 0; r < table.rowCount(); ++r)
            rows.append(table.row(r).join(QLatin1Char('|')));
        return rows.join(QLatin1Char('/'));
    }

  private slots:
    void quoting_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("plain") << QStringList{"a", "b c", ""} << QByteArray("a,b c,\r\n");
        QTest::newRow("comma") << QStringList{"Hall, Ithaca"} << QByteArray("\"Hall, Ithaca\"\r\n");
        // A quotation mark in a field forces quotes around it and is doubled inside them, so 5"
        // reel becomes "5"" reel".
        QTest::newRow("quotes doubled")
            << QStringList{"5\" reel", "x"} << QByteArray("\"5\"\" reel\",x\r\n");
        // A lone CR or a lone LF needs quotes as much as the pair does, since the reader ends rows
        // at either.
        QTest::newRow("line breaks") << QStringList{"one\r\ntwo", "cr\r", "lf\n"}
                                     << QByteArray("\"one\r\ntwo\",\"cr\r\",\"lf\n\"\r\n");
        QTest::newRow("accents as UTF-8")
            << QStringList{"Théâtre"} << QString("Théâtre\r\n").toUtf8();
        // Unquoted, this row would be only the line end. An empty field beside others, as in
        // "plain", needs no quotes.
        QTest::newRow("one empty field is no blank line")
            << QStringList{""} << QByteArray("\"\"\r\n");
        QTest::newRow("semicolon and tab need no quotes")
            << QStringList{"a;b\tc"} << QByteArray("a;b\tc\r\n");
    }
    void quoting() {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, row);
        CsvWriter writer;
        writer.addRow(fields);
        // A writer made without arguments starts with the three bytes of the UTF-8 mark; the
        // continuation below must not, or the mark would land in the middle of a file.
        QCOMPARE(writer.bytes(), QByteArray("\xEF\xBB\xBF") + row);
        // The same row of UTF-8 fields in one go, in a part that goes after another.
        std::vector<QByteArray> utf8;
        for (const QString& field : fields)
            utf8.push_back(field.toUtf8());
        // The views own nothing: they point into the byte arrays in `utf8`, which must live until
        // addUtf8Row has read them.
        const std::vector<QByteArrayView> views(utf8.begin(), utf8.end());
        CsvWriter part(CsvWriter::Part::Continuation);
        part.addUtf8Row(views.data(), qsizetype(views.size()));
        QCOMPARE(part.bytes(), row);
        // What is written reads back as it was.
        const std::optional<CsvTable> table = ParseCsv(writer.bytes().mid(3), ',');
        // The mark was cut off with mid(3) and the comma is given, so "a;b\tc" comes back as one
        // field without any detection.
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->row(0), fields);
    }

    void savedThroughTheSafeReplace() {
        ProgramFolder folder;
        const QString path = folder.write("out.csv", "old");
        CsvWriter writer;
        writer.addRow({"a", "b"});
        QString error;
        QVERIFY(writer.save(path, &error));
        QCOMPARE(ReadFileBytes(path), QByteArray("\xEF\xBB\xBF"
                                                 "a,b\r\n"));
        // A file that cannot be written leaves what was there.
        MakeFolderReadOnly(folder.path());
        // The child reports through its return value: 0 only if save failed and also gave a
        // reason.
        const int code = RunInChildProcess(
            [&] {
                CsvWriter other;
                other.addRow({"c"});
                QString why;
                return !other.save(path, &why) && !why.isEmpty() ? 0 : 1;
            },
            {-1, true});
        // Made writable again before the checks, because a failing QCOMPARE leaves the function at
        // once and the folder would stay read-only.
        MakeFolderWritable(folder.path());
        QCOMPARE(code, 0);
        QCOMPARE(ReadFileBytes(path), QByteArray("\xEF\xBB\xBF"
                                                 "a,b\r\n"));
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<char>("delimiter");  // the one detected
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("rows");  // cells joined by "|", rows by "/"
        // The encodings travel as plain int in the table and the comparison, so the enum needs no
        // metatype.
        const int utf8 = int(TextEncoding::Utf8), bom = int(TextEncoding::Utf8WithBom),
                  cp1252 = int(TextEncoding::Windows1252), utf16 = int(TextEncoding::Utf16);
        QTest::newRow("comma") << QByteArray("a,b\r\n1,2\r\n") << ',' << utf8 << "a|b/1|2";
        // The comma in "Hall, Ithaca" stands in one row only, while the semicolon splits both rows
        // alike.
        QTest::newRow("semicolon") << QByteArray("Date;Venue\n1977-05-08;Hall, Ithaca\n") << ';'
                                   << utf8 << "Date|Venue/1977-05-08|Hall, Ithaca";
        QTest::newRow("tab") << QByteArray("a\tb, c\n1\t2\n") << '\t' << utf8 << "a|b, c/1|2";
        QTest::newRow("commas inside quotes do not count")
            << QByteArray("\"a,b,c\";d\n\"e,f\";g\n") << ';' << utf8 << "a,b,c|d/e,f|g";
        QTest::newRow("with byte-order mark")
            << QByteArray("\xEF\xBB\xBFVenue\nTh\xC3\xA9\xC3\xA2tre\n") << ',' << bom
            << "Venue/Théâtre";
        // The mark has to go before the first field is looked at. Otherwise the quote would not
        // open the field and "a,b" would split at its comma.
        QTest::newRow("quoted field after a byte-order mark")
            << QByteArray("\xEF\xBB\xBF\"a,b\",c\n1,2\n") << ',' << bom << "a,b|c/1|2";
        // The bytes outweigh the mark: E9 before a line feed is no UTF-8, so the file is
        // windows-1252, and the mark still stays out of the first cell.
        QTest::newRow("windows-1252 after a byte-order mark")
            << QByteArray("\xEF\xBB\xBFVenue\nTh\xE9\n") << ',' << cp1252 << "Venue/Thé";
        QTest::newRow("without byte-order mark")
            << QByteArray("Venue\nTh\xC3\xA9\xC3\xA2tre\n") << ',' << utf8 << "Venue/Théâtre";
        QTest::newRow("windows-1252")
            << QByteArray("Venue,Notes\nTh\xE9\xE2tre,\x93quoted\x94 \x80\n") << ',' << cp1252
            << "Venue|Notes/Théâtre|“quoted” €";
        // The length is given because the text holds zero bytes, at the first of which a plain C
        // string would end: two for the mark and two for each of four characters.
        QTest::newRow("UTF-16 with mark") << QByteArray(
                                                 "\xFF\xFE"
                                                 "a\0,\0b\0\n\0",
                                                 10)
                                          << ',' << utf16 << "a|b";
        QTest::newRow("ragged rows")
            << QByteArray("a,b,c\n1\n1,2,3,4\n") << ',' << utf8 << "a|b|c/1/1|2|3|4";
        // A bare CR ends the first row, the CRLF inside quotes stays in its cell, and the last row
        // needs no line end.
        QTest::newRow("line breaks in quotes, CR rows")
            << QByteArray("a,\"x\r\ny\"\r1,\"\"\"q\"\"\"") << ',' << utf8 << "a|x\r\ny/1|\"q\"";
        // A comma always has a cell after it, even at the end of the input, so the second row is
        // two empty cells.
        QTest::newRow("empty last field") << QByteArray("a,\n,") << ',' << utf8 << "a|/|";
        QTest::newRow("blank line kept as a row")
            << QByteArray("a\n\nb\n") << ',' << utf8 << "a//b";
        QTest::newRow("stray quote inside a field is text")
            << QByteArray("5\" reel,x\n") << ',' << utf8 << "5\" reel|x";
        QTest::newRow("text after a closing quote is kept")
            << QByteArray("\"ab\"cd,e\n") << ',' << utf8 << "abcd|e";
    }
    void reading() {
        QFETCH(QByteArray, bytes);
        QFETCH(char, delimiter);
        QFETCH(int, encoding);
        QFETCH(QString, rows);
        QString error;
        // A delimiter of 0 asks for detection; chosenDelimiter passes one instead.
        const std::optional<CsvFile> file = ReadCsvBytes(bytes, 0, &error);
        QVERIFY2(file, qPrintable(error));
        QCOMPARE(file->delimiter, delimiter);
        QCOMPARE(int(file->encoding), encoding);
        QCOMPARE(Rows(file->table), rows);
    }

    void chosenDelimiter() {
        const std::optional<CsvFile> file = ReadCsvBytes("a;b,c\n", ',');
        QVERIFY(file);
        QCOMPARE(file->delimiter, ',');
        QCOMPARE(Rows(file->table), QString("a;b|c"));
        QCOMPARE(file->table.columnCount(), 2);
        // A column past the end of the row reads as empty, which lets callers walk ragged rows by
        // columnCount.
        QVERIFY(file->table.utf8Cell(0, 5).isEmpty());
    }

    void notCsv_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QByteArray binary;
        // 37 shares no factor with 256, so the 512 bytes run through every byte value twice, zero
        // included.
        for (int i = 0; i < 512; ++i)
            binary.append(char((i * 37) % 256));
        QTest::newRow("binary") << binary << "The file is not a CSV file.";
        QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << "The file is not a CSV file.";
        QTest::newRow("empty") << QByteArray() << "The file holds no rows.";
        // Cells that hold only blanks count as no content, so a row of a space and a comma does
        // not make a table.
        QTest::newRow("blank lines") << QByteArray("\r\n ,\r\n") << "The file holds no rows.";
        // The open field swallows the line "3,4", yet the message names row 2, where the quote was
        // opened.
        QTest::newRow("quote never closed")
            << QByteArray("a,b\n1,\"2\n3,4\n") << "A quoted field in row 2 is never closed.";
    }
    void notCsv() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!ReadCsvBytes(bytes, 0, &why));
        QCOMPARE(why, error);
    }

    // A large file is read in stretches side by side. Quoted fields that hold line breaks,
    // doubled quotation marks and delimiters, across the stretches' edges, read as a reading
    // from the start reads them: with a quotation mark in a field that is not quoted before
    // them too, which misleads where the stretches start. A quote never closed is found in
    // the row it opens.
    void largeFile_data() {
        QTest::addColumn<bool>("stray");
        QTest::newRow("quoted fields") << false;
        QTest::newRow("a stray quotation mark first") << true;
    }
    void largeFile() {
        QFETCH(bool, stray);
        CsvWriter writer;
        QList<QStringList> written;
        // Only the expectation gets this row here. CsvWriter would quote the field, so its raw
        // bytes are put in by hand below.
        if (stray)
            written.append(QStringList{"s", "5\" reel", "x"});
        for (int r = 0; writer.bytes().size() < (12 << 20); ++r) {
            QString lines;  // a field of many lines, so that many line starts are inside it
            // Row r has r % 97 lines, from none to 96, each with a comma, quotation marks and a
            // CRLF inside the one field.
            for (int l = 0; l < r % 97; ++l)
                lines += QStringLiteral("line %1, \"%2\"\r\n").arg(l).arg(r);
            QStringList fields{QString::number(r), lines, QStringLiteral("plain")};
            // Every fifth row has five cells and the others three, so the table is ragged and
            // columnCount must give the widest row.
            if (r % 5 == 0)
                fields << QString() << QStringLiteral("a\nb");
            writer.addRow(fields);
            written.append(fields);
        }
        // The mark must stay first, so it is taken off the written bytes and set before the stray
        // row.
        const QByteArray bytes =
            stray ? "\xEF\xBB\xBFs,5\" reel,x\r\n" + writer.bytes().mid(3) : writer.bytes();
        const std::optional<CsvFile> file = ReadCsvBytes(bytes);
        QVERIFY(file);
        QCOMPARE(file->table.rowCount(), int(written.size()));
        QCOMPARE(file->table.columnCount(), 5);
        for (int r = 0; r < written.size(); ++r)
            QCOMPARE(file->table.row(r), written[r]);
        QString why;
        // The added row comes after all written ones, hence size + 1 in the message. Rows are
        // counted, not lines, of which the quoted fields hold far more.
        QVERIFY(!ReadCsvBytes(bytes + "x,\"never\r\nclosed\r\n", 0, &why));
        QCOMPARE(
            why,
            QStringLiteral("A quoted field in row %1 is never closed.").arg(written.size() + 1));
    }

    // A large file is read in stretches side by side, and its text is looked at in stretches
    // too: an edge inside a character of several bytes is no fault, one byte that is no
    // UTF-8 near the end makes the file windows-1252.
    void largeFileRead() {
        const QByteArray characters = "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";  // é€𝄞
        QByteArray bytes;
        // Multiples of 7 end a row: the first is "0", the second starts "1,é€𝄞2,é€𝄞3", so its cell
        // 1 is the characters and a 2. The numbers grow in length, which shifts the nine bytes of
        // characters against any fixed edge.
        for (int i = 0; bytes.size() < (40 << 20); ++i)
            bytes += QByteArray::number(i) + (i % 7 ? "," + characters : "\r\n");
        ProgramFolder folder;
        const QString path = folder.write("big.csv", bytes);
        const std::optional<QByteArray> read = ReadFileInStretches(path);
        QVERIFY(read);
        QVERIFY(*read == bytes);
        const std::optional<CsvFile> file = ReadCsvFile(path);
        QVERIFY(file);
        QCOMPARE(int(file->encoding), int(TextEncoding::Utf8));
        QCOMPARE(file->table.cell(1, 1), QString::fromUtf8(characters + "2"));

        // 0xFF occurs nowhere in UTF-8, so it breaks the text whatever byte it replaces.
        bytes[bytes.size() - 3] = '\xFF';
        const std::optional<CsvFile> cp1252 = ReadCsvFile(folder.write("big.csv", bytes));
        QVERIFY(cp1252);
        QCOMPARE(int(cp1252->encoding), int(TextEncoding::Windows1252));
    }

    void missingFile() {
        QString why;
        QVERIFY(!ReadCsvFile(QStringLiteral("/nonexistent/x.csv"), 0, &why));
        QVERIFY(!why.isEmpty());
    }
};

// Qt's moc output is included below because the Q_OBJECT class is declared in this source and not
// in a header.
QTEST_GUILESS_MAIN(CsvFilesTest)
#include "test_csv_files.moc"
