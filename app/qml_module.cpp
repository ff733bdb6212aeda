/*
 * Looks up the module's QML components by name in a table parsed from the qmldir resource.
 */
#include "qml_module.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace velmor {

namespace {

struct Component
{
    QUrl url;
    bool singleton = false;
};

// Component names and files, read from the module's qmldir.
const QHash<QString, Component> &components()
{
    // A function-local static: the file is parsed on the first call, and later lookups share the
    // same table.
    static const QHash<QString, Component> table = [] {
        QHash<QString, Component> names;
        QFile qmldir(QStringLiteral(":/qt/qml/Velmor/qmldir"));
        qmldir.open(QIODevice::ReadOnly | QIODevice::Text);
        // "Name 1.0 folder/Name.qml" or "singleton Name 1.0 folder/Name.qml".
        static const QRegularExpression line(
            QStringLiteral(R"(^(singleton\s+)?(\w+)\s+[\d.]+\s+(\S+\.qml)$)"));
        while (!qmldir.atEnd()) {
            // For example, "singleton Theme 1.0 ui/Theme.qml" gives the name "Theme", the file
            // "ui/Theme.qml" and singleton true. Lines of another form are skipped.
            const auto match = line.match(QString::fromUtf8(qmldir.readLine()).trimmed());
            if (match.hasMatch())
                names.insert(match.captured(2),
                             {QUrl(QStringLiteral("qrc:/qt/qml/Velmor/") + match.captured(3)),
                              match.hasCaptured(1)});
        }
        return names;
    }();
    return table;
}

} // namespace

QUrl componentUrl(const QString &name)
{
    // value() gives a default Component for an unknown name, hence the empty URL here and false in
    // isSingletonComponent.
    return components().value(name).url;
}

QStringList componentNames()
{
    return components().keys();
}

bool isSingletonComponent(const QString &name)
{
    return components().value(name).singleton;
}

} // namespace velmor
