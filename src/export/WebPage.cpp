#include "export/WebPage.h"

#include <QHash>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <vector>

#include "catalog/CatalogDocument.h"
#include "catalog/SiblingWalk.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/AppError.h"
#include "support/ParallelFor.h"
#include "support/RoundWriter.h"
#include "support/modGlobal.h"

namespace {

// The text as page text, each of its line breaks (CR LF, CR, LF) written as `lineBreak`, in
// one pass; most values are looked at once and go as they are.
QString HtmlOnLines(const QString& text, QStringView lineBreak) {
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* run = begin;  // the characters since the last one replaced
    QString html;
    for (const QChar* c = begin; c != end; ++c) {
        QStringView replacement;
        switch (c->unicode()) {
            case u'&':
                replacement = u"&amp;";
                break;
            case u'<':
                replacement = u"&lt;";
                break;
            case u'>':
                replacement = u"&gt;";
                break;
            case u'\r':
            case u'\n':
                replacement = lineBreak;
                break;
            default:
                continue;
        }
        if (run == begin)
            html.reserve(text.size() + 16);
        html.append(run, c - run);
        html.append(replacement);
        if (*c == u'\r' && c + 1 != end && c[1] == u'\n')
            ++c;
        run = c + 1;
    }
    if (run == begin)
        return text;
    html.append(run, end - run);
    return html;
}

// Whether HtmlOnLines changes the text.
bool HasHtmlSpecial(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'&' || c == u'<' || c == u'>' || c == u'\r' || c == u'\n';
    });
}

// Page text on one line: a value's line breaks would add lines to its row, so a cell shows
// each as a blank.
QString OneLine(const QString& value) {
    return HtmlOnLines(value, u" ");
}

// The stored text of the listing's first child element of that name, as the query of its
// name selects it; empty when there is none.
const char* ChildStoredText(pugi::xml_node item, const char* name) {
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child.text().get();
    return "";
}

// The row colours: header, lossy listings, and the two that alternate for the others.
constexpr QLatin1StringView kHeaderColour("#FFCCCC");
constexpr QLatin1StringView kLossyColour("#FFCC88");
constexpr QLatin1StringView kEvenColour("#FFFFCC");
constexpr QLatin1StringView kOddColour("#CCFFFF");

// Where a page writer's lines go: pieces of a line, then its end. The page's own pieces are
// ASCII; values are text, or UTF-8 already.
//
// Lines appended to the file's bytes (UTF-8), each ended by CR LF. A page is millions of
// short pieces: each is copied in at the end of what is filled, and the array only grows
// (by doubling) when that runs out; it is cut to what was filled when the sink goes.
class PageBytes {
  public:
    explicit PageBytes(QByteArray& bytes) : bytes_(bytes), filled_(bytes.size()) {}
    ~PageBytes() { bytes_.resize(filled_); }
    PageBytes(const PageBytes&) = delete;
    PageBytes& operator=(const PageBytes&) = delete;

    void put(QLatin1StringView ascii) { putUtf8(QByteArrayView(ascii.data(), ascii.size())); }
    void put(QStringView piece) {
        char* out = room(piece.size());
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const char16_t c = piece[i].unicode();
            if (c >= 0x80) {  // the rest the long way
                filled_ += i;
                putUtf8(piece.mid(i).toUtf8());
                return;
            }
            out[i] = char(c);
        }
        filled_ += piece.size();
    }
    void putUtf8(QByteArrayView piece) {
        std::memcpy(room(piece.size()), piece.data(), size_t(piece.size()));
        filled_ += piece.size();
    }
    void endLine() { putUtf8(QByteArrayView("\r\n", 2)); }

  private:
    // Where `count` more bytes go.
    char* room(qsizetype count) {
        if (filled_ + count > bytes_.size())
            bytes_.resize(std::max(2 * bytes_.size(), filled_ + count + 4096));
        return bytes_.data() + filled_;
    }

    QByteArray& bytes_;
    qsizetype filled_;  // the bytes written; the rest of the array is room
};

// Appends the stored text (UTF-8, its line breaks stored as "\\n") unescaped and as page
// text, each line break (CR LF, CR, LF) written as `lineBreak`: what HtmlOnLines makes of
// the unescaped text. Set lists, comments and notes are most of a page: the text is copied
// in runs between the bytes that change, which the C library finds several at a time. False,
// with nothing appended, when the text is not UTF-8.
bool AppendStoredTextAsHtml(QByteArray& html, const char* stored, const char* lineBreak) {
    const qsizetype length = qsizetype(std::strlen(stored));
    if (!QByteArrayView(stored, length).isValidUtf8())
        return false;
    const qsizetype breakSize = qsizetype(std::strlen(lineBreak));
    PageBytes out(html);
    const auto put = [&out](const char* bytes, qsizetype count) {
        out.putUtf8(QByteArrayView(bytes, count));
    };
    bool afterCarriageReturn = false;  // a line feed right after it ends the same break
    for (const char* c = stored;;) {
        const qsizetype run = qsizetype(std::strcspn(c, "&<>\r\n\\"));
        put(c, run);
        c += run;
        if (*c == '\0')
            break;
        if (run > 0)
            afterCarriageReturn = false;
        const bool lineFeedOfTheBreak = *c == '\n' && afterCarriageReturn;
        afterCarriageReturn = *c == '\r';
        switch (*c) {
            case '&':
                put("&amp;", 5);
                break;
            case '<':
                put("&lt;", 4);
                break;
            case '>':
                put("&gt;", 4);
                break;
            case '\r':
            case '\n':
                if (!lineFeedOfTheBreak)
                    put(lineBreak, breakSize);
                break;
            default:  // a backslash: "\n" a line break (CR LF), "\t" a tab, "\\" a backslash
                if (c[1] == 'n') {
                    put(lineBreak, breakSize);
                } else if (c[1] == 't') {
                    put("\t", 1);
                } else if (c[1] == '\\') {
                    put("\\", 1);
                } else {
                    put(c, 1);  // before anything else it is kept as it is
                    break;
                }
                ++c;  // the escape's second byte
        }
        ++c;
    }
    return true;
}

// Lines handed one by one to `line`, without their ends.
struct PageLines {
    const std::function<void(const QString&)>& line;
    QString current;
    void put(QLatin1StringView ascii) { current += ascii; }
    void put(QStringView piece) { current += piece; }
    void putUtf8(QByteArrayView piece) { current += QString::fromUtf8(piece); }
    void endLine() {
        line(current);
        current.resize(0);
    }
};

// Asks for the memory of the listing's values, which lie together in the catalog's text. The
// page follows the tree's order, not the file's, so every listing is somewhere else in
// memory: asked for a few listings ahead, its nodes and values are there when it is written.
void FetchText(pugi::xml_node item) {
#if defined(__GNUC__) || defined(__clang__)
    const char* at = item.first_attribute().name();
    for (int line = 0; line < 8; ++line)
        __builtin_prefetch(at + 64 * line);
#else
    (void)item;
#endif
}

// Writes the row groups; the colour toggle turns for every listing, lossy ones included (a
// writer that starts at the page's listing `first` starts with that listing's colour).
template <typename Sink>
class PageWriter {
  public:
    PageWriter(const WebPageOptions& options, Sink& out, int first = 0)
        : options_(options),
          out_(out),
          lastColumn_(options.formatColumn ? 7 : 6),
          toggle_(first % 2 == 1) {}

    void head(const QString& title) {
        const QString text = OneLine(title);
        line("<html>");
        // The page is written in UTF-8; a browser opening the file needs to be told.
        line("<head><meta charset=\"utf-8\"><title>", text, "</title></head>");
        line("<body>");
        line("<table width='100%' border='1' rules='groups'>");
        line("<caption><h1>", text, "</h1></caption>");
        line("<colgroup></colgroup>");
        line("<colgroup span='2'></colgroup>");
        line("<colgroup span='3'></colgroup>");
        line("<colgroup></colgroup>");
        if (options_.formatColumn)
            line("<colgroup></colgroup>");
        line("<tbody bgcolor='", kHeaderColour, "'>");
        line("<tr>");
        for (const char* header :
             {"<th>Type</th>", "<th>Date</th>", "<th nowrap>Venue/Title</th>", "<th>Length</th>",
              "<th>Source</th>", "<th>Grade</th>", "<th>Seeder</th>"})
            line("    ", header);
        if (options_.formatColumn)
            line("    <th>Format</th>");
        line("</tr>");
        line("</tbody>");
    }

    void listing(const WebPageListing& listing) {
        const QLatin1StringView colour = listing.lossy ? kLossyColour
                                         : toggle_     ? kOddColour
                                                       : kEvenColour;
        toggle_ = !toggle_;
        const pugi::xml_node item = listing.item;
        ReadListingInto(item, fields_);  // one pass over the attributes, into a text kept

        line("<tbody bgcolor='", colour, "'>");
        line("<tr>");
        textCell("    <td>", fields_.type);
        textCell("    <td nowrap>", DateTextOf(fields_));
        textCell("    <td nowrap>", fields_.venue);
        for (const QStringView value :
             {fields_.length, fields_.source, fields_.grade, fields_.seeder})
            textCell("    <td>", value);
        if (options_.formatColumn)
            textCell("    <td align='center'>", listing.format);
        line("</tr>");
        line("</tbody>");

        if (options_.setList)
            storedTextRow(colour, "Set List:", item, "SetList", ",");
        if (options_.comments)
            storedTextRow(colour, "Comments:", item, "Comment", "<br>");
        if (options_.notes)
            storedTextRow(colour, "Notes:", item, "Notes", "<br>");
    }

    void tail() {
        line("</table>");
        line("</body>");
        line("</html>");
    }

  private:
    // A piece as the sink takes it: the page's own text as ASCII.
    static QLatin1StringView Piece(const char* ascii) { return QLatin1StringView(ascii); }
    static QLatin1StringView Piece(QLatin1StringView ascii) { return ascii; }
    static QStringView Piece(QStringView text) { return text; }

    // One line of pieces.
    template <typename... Pieces>
    void line(const Pieces&... pieces) {
        (out_.put(Piece(pieces)), ...);
        out_.endLine();
    }

    // A cell with the text on one line, as page text (nearly every text goes as it is).
    void textCell(const char* start, QStringView text) {
        out_.put(QLatin1StringView(start));
        if (HasHtmlSpecial(text))
            out_.put(OneLine(text.toString()));
        else
            out_.put(text);
        out_.put(QLatin1StringView("</td>"));
        out_.endLine();
    }

    // A row with the text of the listing's child element `name`, as page text with each line
    // break written as `lineBreak`; none when the text is empty.
    void storedTextRow(QLatin1StringView colour, const char* label, pugi::xml_node item,
                       const char* name, const char* lineBreak) {
        const char* stored = ChildStoredText(item, name);
        if (*stored == '\0')
            return;
        html_.resize(0);
        if (!AppendStoredTextAsHtml(html_, stored, lineBreak)) {  // not UTF-8: the long way
            const QString text = UnescapeText(QString::fromUtf8(stored));
            html_ = HtmlOnLines(text, QString::fromLatin1(lineBreak)).toUtf8();
        }
        extraRow(colour, label, html_);
    }

    // A row under the listing, in its colour, whose text spans the rest of the table.
    void extraRow(QLatin1StringView colour, const char* label, QByteArrayView html) {
        line("<tbody bgcolor='", colour, "'>");
        line("<tr>");
        line("<td></td>");
        line("<td valign='top'>", label, "</td>");
        line("<td colspan='", lastColumn_ == 7 ? "6" : "5", "'>");
        out_.putUtf8(html);
        out_.endLine();
        line("</td>");
        line("</tr>");
        line("</tbody>");
    }

    const WebPageOptions& options_;
    Sink& out_;
    const int lastColumn_;  // the column count less one
    bool toggle_;
    ListingFields fields_;  // the listing being written
    QByteArray html_;       // the text of its row being written
};

// The page's head or tail, as `write` makes it with a writer of its own.
template <typename Write>
QByteArray PagePart(const WebPageOptions& options, const Write& write) {
    QByteArray bytes;
    {
        PageBytes page(bytes);
        PageWriter<PageBytes> writer(options, page);
        write(writer);
    }  // the sink cuts the bytes to what was written
    return bytes;
}

}  // namespace

QString WebPageTitle(const QString& catalogName) {
    return catalogName.trimmed();
}

QString SuggestedWebPageName(const QString& catalogName) {
    QString name = catalogName;
    name.remove(QLatin1Char(' '));
    if (catalogName.isEmpty())
        name = QStringLiteral("collection");
    return name.toLower() + QStringLiteral(".html");
}

QString HtmlText(const QString& value) {
    QString html = value;  // the ampersands first, so that no reference is written twice
    html.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    html.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    html.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return html;
}

QVector<WebPageListing> WebPageListings(const QVector<WebPageNode>& nodes,
                                        const CatalogDocument& document,
                                        const std::function<int(const QString&)>& losslessFlag) {
    // The dated listings, and their IDs for the document's index, made on every core.
    const int count = int(nodes.size());
    std::vector<char> dated(nodes.size());
    std::vector<QByteArray> ids(nodes.size());
    ParallelFor(count, RangeCount(count, 4096), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const WebPageNode& node = nodes[i];
            dated[size_t(i)] = node.image != QLatin1String("Unchecked") &&
                               node.image != QLatin1String("WrongDate");
            if (dated[size_t(i)])
                ids[size_t(i)] = node.key.mid(1).toUtf8();
        }
    });
    std::vector<int> shown;
    std::vector<QByteArray> shownIds;
    for (int i = 0; i < count; ++i)
        if (dated[size_t(i)]) {
            shown.push_back(i);
            shownIds.push_back(std::move(ids[size_t(i)]));
        }
    const std::vector<pugi::xml_node> items = document.findItems(shownIds);
    // A tree shows a few images, each text shared by its listings: each is asked for its
    // format's flag once, in the order first met.
    struct Format {
        QString name;
        bool lossy;
    };
    QHash<std::pair<const QChar*, qsizetype>, Format> formatOfImage;
    QVector<WebPageListing> listings;
    listings.reserve(qsizetype(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        const WebPageNode& node = nodes[shown[i]];
        if (!items[i])
            throw AppError(ErrorNumber::ObjectRequired,
                           QStringLiteral("The catalog holds no listing for the tree node ") +
                               node.key.toString());
        const std::pair<const QChar*, qsizetype> image{node.image.data(), node.image.size()};
        auto format = formatOfImage.constFind(image);
        if (format == formatOfImage.constEnd()) {
            const QString name = FormatRegistry::FormatNameFromImageKey(node.image.toString());
            format = formatOfImage.insert(image, {name, losslessFlag(name) == 2});
        }
        listings.append({items[i], format->name, format->lossy});
    }
    return listings;
}

void WriteWebPage(const QString& title, const QVector<WebPageListing>& listings,
                  const WebPageOptions& options, const std::function<void(const QString&)>& line) {
    PageLines lines{line, QString()};
    PageWriter<PageLines> writer(options, lines);
    writer.head(title);
    for (const WebPageListing& listing : listings)
        writer.listing(listing);
    writer.tail();
}

QStringList WebPageLines(const QString& title, const QVector<WebPageListing>& listings,
                         const WebPageOptions& options) {
    QStringList lines;
    WriteWebPage(title, listings, options, [&](const QString& line) { lines << line; });
    return lines;
}

bool WriteWebPageFile(QIODevice& file, const QString& title,
                      const QVector<WebPageListing>& listings, const WebPageOptions& options,
                      const ExportWatch& watch) {
    bool written = !watch.cancelled();
    const auto put = [&](const QByteArray& bytes) {
        written = written && file.write(bytes) == bytes.size();
    };
    put(PagePart(options, [&](PageWriter<PageBytes>& writer) { writer.head(title); }));
    // The listings go out in rounds, so that a large catalog is never held twice in memory;
    // in each round their rows are made side by side on every core (the
    // document is only read meanwhile), while a thread of its own writes the round before.
    constexpr int kRound = 16384;
    const int count = int(listings.size());
    RoundWriter rounds([&file](const QByteArray& part) { return file.write(part) == part.size(); });
    int writingCount = 0;  // the listings of the round being written
    const auto finishWriting = [&] {
        written = rounds.wait() && written;
        watch.written(writingCount);
        writingCount = 0;
    };
    for (int start = 0; start < count && written; start += kRound) {
        const int size = std::min(kRound, count - start);
        // Listings with set lists and notes take longer: small chunks keep every core busy.
        constexpr int kChunk = 64;
        std::vector<QByteArray> round(static_cast<size_t>((size + kChunk - 1) / kChunk));
        ParallelForChunks(size, kChunk, [&](int chunk, int begin, int end) {
            PageBytes rows(round[size_t(chunk)]);
            PageWriter<PageBytes> writer(options, rows, start + begin);
            for (int i = start + begin; i < start + end; ++i) {
                if (i + 4 < count)
                    sibling_walk::FetchAround(listings[i + 4].item, 0);
                if (i + 2 < count)
                    FetchText(listings[i + 2].item);
                writer.listing(listings[i]);
            }
        });
        finishWriting();
        written = written && !watch.cancelled();
        if (!written)
            break;
        rounds.start(std::move(round));
        writingCount = size;
    }
    finishWriting();
    put(PagePart(options, [](PageWriter<PageBytes>& writer) { writer.tail(); }));
    return written && !watch.cancelled();
}

bool SaveWebPage(const QString& path, const QString& title, const QVector<WebPageListing>& listings,
                 const WebPageOptions& options, QString* error) {
    return ReplaceFile(
        path, [&](QIODevice& file) { return WriteWebPageFile(file, title, listings, options); },
        error);
}
