// window_writers WRITER INPUTS OUT: runs one of the writers that only the
// windows use, the way they use it, so the write-fault test can run it as a
// child with the fault seam preloaded. INPUTS holds f1.bmp and f2.bmp.
// Prints the message the window would show as "window_writers: MESSAGE" and
// exits 1, or exits 0.
#include "avi/avi_writer.h"
#include "frames/frame_store.h"
#include "platform/error.h"
#include "platform/media/output/container_video_file.h"
#include "platform/settings/settings_store.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>

namespace {

// The captured frames of a grab go into the work folder one file each.
void captureIntoWorkFolder(const QString& inputs, const QString& out)
{
    FrameStore store;
    store.setWorkFolder(out + u'/');
    store.addFrame(QImage(inputs + QStringLiteral("/f1.bmp")), QStringLiteral("one"));
    store.addFrame(QImage(inputs + QStringLiteral("/f2.bmp")), QStringLiteral("two"));
}

// Frames straight into the file, as the camera windows write; the message as
// the windows word a writer's failure.
void writeAviDirect(const QString& inputs, const QString& out)
{
    AviWriter writer;
    writer.Width = 32;
    writer.Height = 24;
    writer.FrameTime = 100;
    writer.DirectWrite = true;
    writer.filename = out + QStringLiteral("/direct.avi");
    try {
        writer.BeginVideo();
        writer.AddFrame(QImage(inputs + QStringLiteral("/f1.bmp")));
        writer.AddFrame(QImage(inputs + QStringLiteral("/f2.bmp")));
        writer.EndVideo();
        writer.WriteVideo();
    } catch (const AviWriterError& error) {
        if (error.code() >= 0)
            throw;
        throw KelvaraError(writer.filename + QStringLiteral(": ") + MediaErrorText(error.code()) + QStringLiteral(" (")
                           + error.message() + u')');
    }
}

void saveSettings(const QString&, const QString& out)
{
    SettingsStore store(out + QStringLiteral("/Kelvara 7.7.ini"));
    AppSettings settings;
    settings.resolution = 300;
    settings.timeStamp = 2;
    store.writeAppSettings(settings);
    if (const QString failure = store.sync(); !failure.isEmpty())
        throw KelvaraError(failure);
}

const struct {
    const char* name;
    void (*write)(const QString& inputs, const QString& out);
} kWriters[] = {
    {"capture", captureIntoWorkFolder},
    {"avi-direct", writeAviDirect},
    {"settings", saveSettings},
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    for (const auto& writer : kWriters) {
        if (args.size() != 4 || args[1] != QLatin1String(writer.name))
            continue;
        try {
            writer.write(args[2], args[3]);
            return 0;
        } catch (const KelvaraError& error) {
            std::fprintf(stderr, "window_writers: %s\n", error.message().toLocal8Bit().constData());
            return 1;
        }
    }
    std::fprintf(stderr, "usage: window_writers capture|avi-direct|settings INPUTS OUT\n");
    return 2;
}
