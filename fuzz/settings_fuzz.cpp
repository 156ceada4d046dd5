// Reads the persisted options from an arbitrary settings file: every value
// must come out as a number or its default, never a crash.
#include "platform/settings/settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    SettingsStore store(path);
    const AppSettings settings = store.readAppSettings();
    if (settings.rateTime != settings.rateTime)  // NaN would mean a broken conversion
        std::abort();
    store.readInteger(QStringLiteral("Setup"), QStringLiteral("Width"), 0);
    return 0;
}
