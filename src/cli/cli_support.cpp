#include "cli/cli_support.h"

#include "platform/error.h"

#include <QFileInfo>
#include <cstdio>

std::optional<QString> CommandLine::takeOption(const QString& name)
{
    const int index = args_.indexOf(name);
    if (index < 0)
        return std::nullopt;
    if (index + 1 >= args_.size())
        throw KelvaraError(name + QStringLiteral(" needs a value"));
    const QString value = args_.at(index + 1);
    args_.remove(index, 2);
    return value;
}

bool CommandLine::takeFlag(const QString& name)
{
    return args_.removeAll(name) > 0;
}

QStringList CommandLine::positionals() const
{
    for (const QString& arg : args_) {
        if (arg.startsWith(QStringLiteral("--")))
            throw KelvaraError(QStringLiteral("unknown option ") + arg);
    }
    return args_;
}

void printError(const QString& message)
{
    std::fprintf(stderr, "kelvara-cli: %s\n", qPrintable(message));
}

void printProgress(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

void checkOutputFree(const QString& path, bool overwrite)
{
    if (!overwrite && QFileInfo::exists(path))
        throw KelvaraError(path + QStringLiteral(" exists (use --overwrite)"));
}
