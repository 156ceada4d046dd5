#include "platform/settings/settings_store.h"

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/replacing_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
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

// Makes the folders of filePath that are missing; the cause on failure.
QString makeFolders(const QString& filePath)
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
    return {};
}

// A value as an INI file holds it: plain when that reads back the same,
// otherwise quoted with backslash escapes.
QString iniValue(const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9$._+-]*$"));
    if (plain.match(value).hasMatch())
        return value;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': quoted += QStringLiteral("\\\""); break;
        case '\\': quoted += QStringLiteral("\\\\"); break;
        case '\n': quoted += QStringLiteral("\\n"); break;
        case '\r': quoted += QStringLiteral("\\r"); break;
        case '\t': quoted += QStringLiteral("\\t"); break;
        default: quoted += c;
        }
    }
    return quoted + u'"';
}

// The INI text of "Section/Name" -> value, one block per section.
QByteArray iniText(const QMap<QString, QString>& values)
{
    QMap<QString, QStringList> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QStringLiteral("General") : it.key().left(slash);
        sections[section] << it.key().mid(slash + 1) + u'=' + iniValue(it.value());
    }
    QString text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + u'[' + it.key() + QStringLiteral("]\n")
            + it.value().join(u'\n') + u'\n';
    return text.toUtf8();
}

// The values the INI file at `path` holds, by "Section/Name". QSettings
// parses them, but from a private copy: for a path it has read before it may
// hand back its cached contents when the file's size and millisecond time are
// unchanged, which a file rewritten within the same millisecond can be.
QMap<QString, QString> readIni(const QString& path)
{
    QMap<QString, QString> values;
    QFile source(path);
    QTemporaryFile copy;
    if (!source.open(QIODevice::ReadOnly) || !copy.open() || copy.write(source.readAll()) < 0 || !copy.flush())
        return values;
    const QSettings file(copy.fileName(), QSettings::IniFormat);
    for (const QString& name : file.allKeys())
        values[name] = file.value(name).toString();
    return values;
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath)
    : path_(filePath), stored_(readIni(filePath))
{
}

SettingsStore::~SettingsStore()
{
    // The program syncs at exit to report a failure; this only keeps changes
    // made without a sync, and does not try again what failed.
    if (unsynced_)
        sync();
}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Zelt/Kelvara 7.7.ini");
}

QString SettingsStore::filePath() const
{
    return path_;
}

QString SettingsStore::value(const QString& key) const
{
    const auto changed = changes_.constFind(key);
    return changed != changes_.cend() ? *changed : stored_.value(key);
}

int32_t SettingsStore::readInteger(const QString& section, const QString& name, int32_t fallback) const
{
    return StrToIntDef(value(key(section, name)), fallback);
}

void SettingsStore::writeInteger(const QString& section, const QString& name, int32_t value)
{
    changes_[key(section, name)] = QString::number(value);
    unsynced_ = true;
}

QString SettingsStore::readText(const QString& section, const QString& name, const QString& fallback) const
{
    const QString text = value(key(section, name));
    return text.isEmpty() ? fallback : text;
}

void SettingsStore::writeText(const QString& section, const QString& name, const QString& value)
{
    changes_[key(section, name)] = value;
    unsynced_ = true;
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
    const QString path = filePath();
    unsynced_ = false;
    // What the file holds now (another instance may have written since), with
    // this one's changes over it.
    QMap<QString, QString> values = readIni(path);
    for (auto it = changes_.cbegin(); it != changes_.cend(); ++it)
        values[it.key()] = it.value();
    if (const QString cause = makeFolders(path); !cause.isEmpty())
        return path + QStringLiteral(": ") + cause;
    try {
        ReplacingFile::replace(path, iniText(values));
    } catch (const KelvaraError& error) {
        return error.message();
    }
    changes_.clear();
    // What was just written is what the file holds: reading it back through
    // QSettings could give its cached copy of a same-sized file written within
    // the same millisecond.
    stored_ = std::move(values);
    return {};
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
