#include "export/WebPage.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/AppError.h"
#include "support/modGlobal.h"

namespace {

// A line break in a value, in any of its forms.
const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Page text on one line: a value's line breaks would add lines to its row, so a cell shows
// each as a blank.
QString OneLine(const QString& value) {
    QString html = HtmlText(value);
    if (HasLineBreak(html))  // rare: most values are looked at once and left as they are
        html.replace(kLineBreak, QStringLiteral(" "));
    return html;
}

// The row colours: header, lossy listings, and the two that alternate for the others.
const QString kHeaderColour = QStringLiteral("#FFCCCC");
const QString kLossyColour = QStringLiteral("#FFCC88");
const QString kEvenColour = QStringLiteral("#FFFFCC");
const QString kOddColour = QStringLiteral("#CCFFFF");

// Writes the row groups; the colour toggle turns for every listing, lossy ones included.
class PageWriter {
  public:
    PageWriter(const WebPageOptions& options, const std::function<void(const QString&)>& line)
        : options_(options), line_(line), lastColumn_(options.formatColumn ? 7 : 6) {}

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
            const QString setList = GetChildText(QStringLiteral("SetList"), item);
            if (!setList.isEmpty())
                extraRow(colour, QStringLiteral("Set List:"),
                         HtmlText(setList).split(kLineBreak).join(QLatin1Char(',')));
        }
        if (options_.comments)
            textRow(colour, QStringLiteral("Comments:"),
                    GetChildText(QStringLiteral("Comment"), item));
        if (options_.notes)
            textRow(colour, QStringLiteral("Notes:"), GetChildText(QStringLiteral("Notes"), item));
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
            extraRow(colour, label, HtmlText(text).replace(kLineBreak, QStringLiteral("<br>")));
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
    const std::function<void(const QString&)>& line_;
    const int lastColumn_;  // the column count less one
    bool toggle_ = false;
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
    PageWriter writer(options, line);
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
            // The page goes out in pieces, so that a large catalog is never held twice in
            // memory.
            constexpr int kPiece = 1 << 16;
            QByteArray buffer;
            bool written = true;
            const auto flushBuffer = [&] {
                written = written && file.write(buffer) == buffer.size();
                buffer.clear();
            };
            WriteWebPage(title, listings, options, [&](const QString& line) {
                buffer += line.toUtf8();
                buffer += "\r\n";
                if (buffer.size() >= kPiece)
                    flushBuffer();
            });
            flushBuffer();
            return written;
        },
        error);
}
