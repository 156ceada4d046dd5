#include "platform/settings/settings_store.h"

#include "platform/numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString kOptions = QStringLiteral("Options");

QString key(const QString& section, const QString& name)
{
    return section + QLatin1Char('/') + name;
}

// Why the settings file cannot be written, in the system's words: QSettings
// only reports that it failed.
QString writeFailureReason(const QString& filePath)
{
    QStringList missing;
    QString existing = QFileInfo(filePath).absolutePath();
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).absolutePath();
    }
    for (const QString& name : missing) {
        existing += u'/' + name;
        if (::mkdir(QFile::encodeName(existing).constData(), 0700) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    QFile file(filePath);
    if (!file.open(QIODevice::Append))
        return file.errorString();
    return QStringLiteral("the file could not be written");
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Zelt/Kelvara 7.7.ini");
}

QString SettingsStore::filePath() const
{
    return settings_->fileName();
}

int32_t SettingsStore::readInteger(const QString& section, const QString& name, int32_t fallback) const
{
    const QVariant value = settings_->value(key(section, name));
    if (!value.isValid())
        return fallback;
    return StrToIntDef(value.toString(), fallback);
}

void SettingsStore::writeInteger(const QString& section, const QString& name, int32_t value)
{
    settings_->setValue(key(section, name), value);
}

QString SettingsStore::readText(const QString& section, const QString& name, const QString& fallback) const
{
    const QString value = settings_->value(key(section, name)).toString();
    return value.isEmpty() ? fallback : value;
}

void SettingsStore::writeText(const QString& section, const QString& name, const QString& value)
{
    settings_->setValue(key(section, name), value);
}

AppSettings SettingsStore::readAppSettings() const
{
    const AppSettings defaults;
    AppSettings settings;
    settings.resolution = readInteger(kOptions, QStringLiteral("Resolution"), defaults.resolution);
    settings.filterIndex = readInteger(kOptions, QStringLiteral("FilterIndex"), defaults.filterIndex);
    settings.rateFrame = readInteger(kOptions, QStringLiteral("RateFrame"), defaults.rateFrame);
    settings.timeStamp = readInteger(kOptions, QStringLiteral("TimeStamp"), defaults.timeStamp);
    settings.rateTime = RateTimeFromStored(
        readInteger(kOptions, QStringLiteral("RateTime100"), RateTimeToStored(defaults.rateTime)));
    return settings;
}

void SettingsStore::writeAppSettings(const AppSettings& settings)
{
    writeInteger(kOptions, QStringLiteral("Resolution"), settings.resolution);
    writeInteger(kOptions, QStringLiteral("FilterIndex"), settings.filterIndex);
    writeInteger(kOptions, QStringLiteral("RateFrame"), settings.rateFrame);
    writeInteger(kOptions, QStringLiteral("TimeStamp"), settings.timeStamp);
    writeInteger(kOptions, QStringLiteral("RateTime100"), RateTimeToStored(settings.rateTime));
}

QString SettingsStore::sync()
{
    settings_->sync();
    if (settings_->status() == QSettings::NoError)
        return {};
    return filePath() + QStringLiteral(": ") + writeFailureReason(filePath());
}

double RateTimeFromStored(int32_t rateTime100)
{
    return rateTime100 / 100.0;
}

int32_t RateTimeToStored(double rateTime)
{
    // x * 100 of a decimal like 0.29 lands just below the integer in binary.
    const double hundredths = rateTime * 100.0;
    return static_cast<int32_t>(std::trunc(hundredths + std::copysign(1e-6, hundredths)));
}
