#include "export/WebPage.h"

#include <QHash>
#include <QIODevice>
#include <cstring>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/AppError.h"
#include "support/ParallelFor.h"
#include "support/modGlobal.h"

namespace {

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Each line break of the text, in any of its forms (CR LF, CR, LF), replaced by `with`.
QString ReplaceLineBreaks(const QString& text, QStringView with) {
    if (!HasLineBreak(text))  // rare: most values are looked at once and left as they are
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += with;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Page text on one line: a value's line breaks would add lines to its row, so a cell shows
// each as a blank.
QString OneLine(const QString& value) {
    return ReplaceLineBreaks(HtmlText(value), u" ");
}

// The unescaped text of the listing's first child element of that name, as the query of its
// name selects it; empty when there is none.
QString ChildText(pugi::xml_node item, const char* name) {
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return UnescapeText(QString::fromUtf8(child.text().get()));
    return {};
}

// The row colours: header, lossy listings, and the two that alternate for the others.
const QString kHeaderColour = QStringLiteral("#FFCCCC");
const QString kLossyColour = QStringLiteral("#FFCC88");
const QString kEvenColour = QStringLiteral("#FFFFCC");
const QString kOddColour = QStringLiteral("#CCFFFF");

// Writes the row groups, each line through `line`; the colour toggle turns for every
// listing, lossy ones included (a writer that starts at the page's listing `first` starts
// with that listing's colour).
template <typename Line>
class PageWriter {
  public:
    PageWriter(const WebPageOptions& options, const Line& line, int first = 0)
        : options_(options),
          line_(line),
          lastColumn_(options.formatColumn ? 7 : 6),
          toggle_(first % 2 == 1) {}

    void head(const QString& title) {
        const QString text = OneLine(title);
        line_(QStringLiteral("<html>"));
        // The page is written in UTF-8; a browser opening the file needs to be told.
        line_(QStringLiteral("<head><meta charset=\"utf-8\"><title>") + text +
              QStringLiteral("</title></head>"));
        line_(QStringLiteral("<body>"));
        line_(QStringLiteral("<table width='100%' border='1' rules='groups'>"));
        line_(QStringLiteral("<caption><h1>") + text + QStringLiteral("</h1></caption>"));
        line_(QStringLiteral("<colgroup></colgroup>"));
        line_(QStringLiteral("<colgroup span='2'></colgroup>"));
        line_(QStringLiteral("<colgroup span='3'></colgroup>"));
        line_(QStringLiteral("<colgroup></colgroup>"));
        if (options_.formatColumn)
            line_(QStringLiteral("<colgroup></colgroup>"));
        line_(QStringLiteral("<tbody bgcolor='") + kHeaderColour + QStringLiteral("'>"));
        line_(QStringLiteral("<tr>"));
        for (const char* header :
             {"<th>Type</th>", "<th>Date</th>", "<th nowrap>Venue/Title</th>", "<th>Length</th>",
              "<th>Source</th>", "<th>Grade</th>", "<th>Seeder</th>"})
            line_(QStringLiteral("    ") + QLatin1String(header));
        if (options_.formatColumn)
            line_(QStringLiteral("    <th>Format</th>"));
        line_(QStringLiteral("</tr>"));
        line_(QStringLiteral("</tbody>"));
    }

    void listing(const WebPageListing& listing) {
        const QString colour = listing.lossy ? kLossyColour : toggle_ ? kOddColour : kEvenColour;
        toggle_ = !toggle_;
        const pugi::xml_node item = listing.item;

        line_(QStringLiteral("<tbody bgcolor='") + colour + QStringLiteral("'>"));
        line_(QStringLiteral("<tr>"));
        line_(QStringLiteral("    <td>") + Attribute(item, "Type") + QStringLiteral("</td>"));
        line_(QStringLiteral("    <td nowrap>") + OneLine(DateText(item)) +
              QStringLiteral("</td>"));
        line_(QStringLiteral("    <td nowrap>") + Attribute(item, "Venue") +
              QStringLiteral("</td>"));
        for (const char* name : {"Length", "Source", "Grade", "Seeder"})
            line_(QStringLiteral("    <td>") + Attribute(item, name) + QStringLiteral("</td>"));
        if (options_.formatColumn)
            line_(QStringLiteral("    <td align='center'>") + OneLine(listing.format) +
                  QStringLiteral("</td>"));
        line_(QStringLiteral("</tr>"));
        line_(QStringLiteral("</tbody>"));

        if (options_.setList) {
            const QString setList = ChildText(item, "SetList");
            if (!setList.isEmpty())
                extraRow(colour, QStringLiteral("Set List:"),
                         ReplaceLineBreaks(HtmlText(setList), u","));
        }
        if (options_.comments)
            textRow(colour, QStringLiteral("Comments:"), ChildText(item, "Comment"));
        if (options_.notes)
            textRow(colour, QStringLiteral("Notes:"), ChildText(item, "Notes"));
    }

    void tail() {
        line_(QStringLiteral("</table>"));
        line_(QStringLiteral("</body>"));
        line_(QStringLiteral("</html>"));
    }

  private:
    static QString Attribute(pugi::xml_node item, const char* name) {
        return OneLine(AttributeText(item, name));
    }

    void textRow(const QString& colour, const QString& label, const QString& text) {
        if (!text.isEmpty())
            extraRow(colour, label, ReplaceLineBreaks(HtmlText(text), u"<br>"));
    }

    // A row under the listing, in its colour, whose text spans the rest of the table.
    void extraRow(const QString& colour, const QString& label, const QString& html) {
        line_(QStringLiteral("<tbody bgcolor='") + colour + QStringLiteral("'>"));
        line_(QStringLiteral("<tr>"));
        line_(QStringLiteral("<td></td>"));
        line_(QStringLiteral("<td valign='top'>") + label + QStringLiteral("</td>"));
        line_(QStringLiteral("<td colspan='") + QString::number(lastColumn_ - 1) +
              QStringLiteral("'>"));
        line_(html);
        line_(QStringLiteral("</td>"));
        line_(QStringLiteral("</tr>"));
        line_(QStringLiteral("</tbody>"));
    }

    const WebPageOptions& options_;
    const Line& line_;
    const int lastColumn_;  // the column count less one
    bool toggle_;
};

// A page writer's lines appended to `text`, each with CR LF.
struct AppendLine {
    QString& text;
    void operator()(const QString& line) const {
        text += line;
        text += QLatin1String("\r\n");
    }
};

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
    QVector<WebPageListing> listings;
    listings.reserve(nodes.size());
    for (const WebPageNode& node : nodes) {
        if (node.image == QLatin1String("Unchecked") || node.image == QLatin1String("WrongDate"))
            continue;
        // Found through the document's index of the listings by `ID`.
        const pugi::xml_node item = document.findItem(node.key.mid(1));
        if (!item)
            throw AppError(
                ErrorNumber::ObjectRequired,
                QStringLiteral("The catalog holds no listing for the tree node ") + node.key);
        WebPageListing listing{item, FormatRegistry::FormatNameFromImageKey(node.image)};
        listing.lossy = losslessFlag(listing.format) == 2;
        listings << listing;
    }
    return listings;
}

void WriteWebPage(const QString& title, const QVector<WebPageListing>& listings,
                  const WebPageOptions& options, const std::function<void(const QString&)>& line) {
    PageWriter<std::function<void(const QString&)>> writer(options, line);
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

bool SaveWebPage(const QString& path, const QString& title, const QVector<WebPageListing>& listings,
                 const WebPageOptions& options, QString* error) {
    return ReplaceFile(
        path,
        [&](QIODevice& file) {
            bool written = true;
            const auto put = [&](const QString& text) {
                const QByteArray bytes = text.toUtf8();
                written = written && file.write(bytes) == bytes.size();
            };
            QString text;
            const AppendLine line{text};
            PageWriter<AppendLine>(options, line).head(title);
            put(text);
            // The listings go out in rounds, so that a large catalog is never held twice in
            // memory; in each round their rows are written side by side, a range of them on
            // each core (the document is only read meanwhile).
            constexpr int kRound = 16384;
            const int count = int(listings.size());
            for (int start = 0; start < count && written; start += kRound) {
                const int size = std::min(kRound, count - start);
                const int ranges = RangeCount(size, 512);
                std::vector<QByteArray> parts(static_cast<size_t>(ranges));
                ParallelFor(size, ranges, [&](int range, int begin, int end) {
                    QString rows;
                    const AppendLine rowLine{rows};
                    PageWriter<AppendLine> writer(options, rowLine, start + begin);
                    for (int i = start + begin; i < start + end; ++i)
                        writer.listing(listings[i]);
                    parts[size_t(range)] = rows.toUtf8();
                });
                for (const QByteArray& part : parts)
                    written = written && file.write(part) == part.size();
            }
            text.clear();
            PageWriter<AppendLine>(options, line).tail();
            put(text);
            return written;
        },
        error);
}
