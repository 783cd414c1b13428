#include <QFile>

#include "Bench.h"
#include "BenchWindow.h"

// Opening a catalog that defines ten types for each listing of the run's size (1,000,000 at
// 100,000) and holds nothing else, through the main window: the Types to Show menu and the
// Type box take every one of them, and must do so in time linear in their number.
double MeasureOpenManyTypes(BenchContext& context) {
    const QString path = context.folder.path() + QStringLiteral("/Types.xml");
    if (!QFile::exists(path)) {
        QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>\n");
        for (int i = 0; i < 10 * context.listings; ++i)
            xml += "\t<Type>Type " + QByteArray::number(i) + "</Type>\n";
        xml += "</Catalog>\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            return -1;
    }
    return MeasureOpenInNewWindow(context, path);
}
