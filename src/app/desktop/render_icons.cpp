// kelvara-render-icons FOLDER SIZE...: writes the program's icon as
// FOLDER/SIZExSIZE/apps/kelvara.png for each SIZE, the layout of the
// desktop's hicolor icon theme. Run by the build; never installed.
#include "app/app_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kelvara-render-icons FOLDER SIZE...\n");
        return 2;
    }
    for (const QString& text : args.mid(2)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "kelvara-render-icons: %s is not a size\n", qPrintable(text));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        QSaveFile file(folder + QStringLiteral("/kelvara.png"));
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || !AppIconImage(size).save(&file, "PNG")
            || !file.commit()) {
            std::fprintf(stderr, "kelvara-render-icons: %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
