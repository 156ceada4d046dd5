/*
 * Holds the two options every subcommand shares and renders a subcommand's help from its option
 * table. Lookup and help both walk the same rows through ForEachCliOption, the subcommand's own
 * options first and then the common ones. CliHelp joins the usage line, the description, an
 * aligned option list, the optional appendix, the exit statuses and the example into one text, so
 * what help prints and what the parser accepts come from one table.
 */
#include "cli/cli_options.h"
#include "cli/cli_option_walk.h"

#include <QStringList>

namespace {

constexpr CliOption kCommonOptions[] = {
    {"--quiet", nullptr, "print no progress on standard error"},
    {"--help", nullptr, "print this help and exit"},
};

// Options are listed with their help starting in this column.
constexpr int kHelpColumn = 24;

// A flag shows as its name alone; an option shows as its name and argument, e.g. "--size WxH".
QString optionLabel(const CliOption& option)
{
    return option.argument ? QStringLiteral("%1 %2").arg(QLatin1String(option.name), QLatin1String(option.argument))
                           : QLatin1String(option.name);
}

QString optionsText(const CliSubcommand& command)
{
    QString text;
    ForEachCliOption(command, [&](const CliOption& option) {
        QString label = QStringLiteral("  ") + optionLabel(option);
        const QStringList lines = QString::fromUtf8(option.help).split(u'\n');
        // A label too long for its column gets the help on the next line.
        text += label.size() < kHelpColumn ? label.leftJustified(kHelpColumn) : label + u'\n' + QString(kHelpColumn, u' ');
        // Each further help line is indented to the same column, so multi-line help stays aligned
        // under the first line.
        text += lines.join(u'\n' + QString(kHelpColumn, u' ')) + u'\n';
    });
    return text;
}

} // namespace

std::span<const CliOption> CommonCliOptions()
{
    return kCommonOptions;
}

const CliOption* FindCliOption(const CliSubcommand& command, const QString& name)
{
    const CliOption* found = nullptr;
    // The walk does not stop at a match, so when a name appears in both lists the common option,
    // visited last, is the one returned.
    ForEachCliOption(command, [&](const CliOption& option) {
        if (name == QLatin1String(option.name))
            found = &option;
    });
    return found;
}

QString CliHelp(const CliSubcommand& command)
{
    QString text = QStringLiteral("usage: kelvara-cli %1 %2\n\n%3\n\nOptions:\n%4")
                       .arg(QLatin1String(command.name), QLatin1String(command.synopsis),
                            QString::fromUtf8(command.description), optionsText(command));
    // The appendix is a function pointer and may be null; it is called only when set.
    if (command.appendix)
        text += u'\n' + command.appendix() + u'\n';
    text += QStringLiteral("\nExit status: %1.\n\nExample:\n  kelvara-cli %2\n")
                .arg(QLatin1String(kCliExitStatus), QString::fromUtf8(command.example));
    return text;
}
