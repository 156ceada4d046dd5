#include "cli/cli_options.h"

#include "cli/subcommands.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace {

constexpr CliOption kCommonOptions[] = {
    {"--quiet", nullptr, "print no progress on standard error"},
    {"--help", nullptr, "print this help and exit"},
};

const std::array<const CliSubcommand*, 9> kSubcommands = {
    &kEditCommand, &kGifCommand, &kGifSplitCommand, &kGifTransitionCommand, &kTransitionCommand,
    &kCompressorsCommand, &kGrabCommand, &kAviCommand, &kSplitAviCommand,
};

// Options are listed with their help starting in this column.
constexpr int kHelpColumn = 24;

QString optionLabel(const CliOption& option)
{
    return option.argument ? QStringLiteral("%1 %2").arg(QLatin1String(option.name), QLatin1String(option.argument))
                           : QLatin1String(option.name);
}

template <typename Visit>
void forEachOption(const CliSubcommand& command, Visit visit)
{
    for (const CliOption& option : command.options)
        visit(option);
    for (const CliOption& option : kCommonOptions)
        visit(option);
}

QString optionsText(const CliSubcommand& command)
{
    QString text;
    forEachOption(command, [&](const CliOption& option) {
        QString label = QStringLiteral("  ") + optionLabel(option);
        const QStringList lines = QString::fromUtf8(option.help).split(u'\n');
        // A label too long for its column gets the help on the next line.
        text += label.size() < kHelpColumn ? label.leftJustified(kHelpColumn) : label + u'\n' + QString(kHelpColumn, u' ');
        text += lines.join(u'\n' + QString(kHelpColumn, u' ')) + u'\n';
    });
    return text;
}

// Text as roff shows it literally: backslashes and hyphens escaped, and no
// line starting with a control character.
QString roff(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    static const QRegularExpression control(QStringLiteral("^([.'])"), QRegularExpression::MultilineOption);
    return escaped.replace(control, QStringLiteral("\\&\\1"));
}

QString manSubcommand(const CliSubcommand& command)
{
    QString page = QStringLiteral(".SS \"%1 %2\"\n").arg(QLatin1String(command.name), roff(QLatin1String(command.synopsis)));
    for (const QString& paragraph : QString::fromUtf8(command.description).split(QStringLiteral("\n\n")))
        page += roff(paragraph) + QStringLiteral("\n.PP\n");
    forEachOption(command, [&](const CliOption& option) {
        page += QStringLiteral(".TP\n\\fB%1\\fR").arg(roff(QLatin1String(option.name)));
        if (option.argument)
            page += QStringLiteral(" \\fI%1\\fR").arg(roff(QLatin1String(option.argument)));
        page += u'\n' + roff(QString::fromUtf8(option.help)).replace(u'\n', u' ') + u'\n';
    });
    if (command.appendix)
        page += QStringLiteral(".PP\n.nf\n") + roff(command.appendix()) + QStringLiteral("\n.fi\n");
    page += QStringLiteral(".PP\nExample:\n.PP\n.RS\n.nf\nkelvara\\-cli %1\n.fi\n.RE\n").arg(roff(QString::fromUtf8(command.example)));
    return page;
}

} // namespace

std::span<const CliOption> CommonCliOptions()
{
    return kCommonOptions;
}

std::span<const CliSubcommand* const> CliSubcommands()
{
    return kSubcommands;
}

const CliSubcommand* FindCliSubcommand(const QString& name)
{
    for (const CliSubcommand* command : kSubcommands)
        if (name == QLatin1String(command->name))
            return command;
    return nullptr;
}

const CliOption* FindCliOption(const CliSubcommand& command, const QString& name)
{
    const CliOption* found = nullptr;
    forEachOption(command, [&](const CliOption& option) {
        if (name == QLatin1String(option.name))
            found = &option;
    });
    return found;
}

QString CliUsage()
{
    QString text = QStringLiteral("usage: kelvara-cli --help | --version | help SUBCOMMAND\n");
    for (const CliSubcommand* command : kSubcommands)
        text += QStringLiteral("       kelvara-cli %1 %2\n").arg(QLatin1String(command->name), QLatin1String(command->synopsis));
    text += QStringLiteral("\n`kelvara-cli SUBCOMMAND --help` describes a subcommand and its options.\n");
    text += QStringLiteral("Exit status: %1.\n").arg(QLatin1String(kCliExitStatus));
    return text;
}

QString CliHelp(const CliSubcommand& command)
{
    QString text = QStringLiteral("usage: kelvara-cli %1 %2\n\n%3\n\nOptions:\n%4")
                       .arg(QLatin1String(command.name), QLatin1String(command.synopsis),
                            QString::fromUtf8(command.description), optionsText(command));
    if (command.appendix)
        text += u'\n' + command.appendix() + u'\n';
    text += QStringLiteral("\nExit status: %1.\n\nExample:\n  kelvara-cli %2\n")
                .arg(QLatin1String(kCliExitStatus), QString::fromUtf8(command.example));
    return text;
}

QString CliManPage()
{
    QString page = QStringLiteral(
        ".TH KELVARA\\-CLI 1 \"\" \"Kelvara 7.7\" \"User Commands\"\n"
        ".SH NAME\n"
        "kelvara\\-cli \\- turn video into still frames and frames into animations, from the command line\n"
        ".SH SYNOPSIS\n"
        ".B kelvara\\-cli\n"
        "\\fISUBCOMMAND\\fR [\\fIOPTION\\fR]... [\\fIFILE\\fR]...\n"
        ".br\n"
        ".B kelvara\\-cli\n"
        "\\fBhelp\\fR \\fISUBCOMMAND\\fR | \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
        ".SH DESCRIPTION\n"
        "The batch front end of Kelvara. Each subcommand reads files and writes files with the same code as "
        "the desktop program, prints its progress on standard error (one updating line on a terminal, plain "
        "lines otherwise, nothing with \\fB\\-\\-quiet\\fR) and never replaces an existing file unless "
        "\\fB\\-\\-overwrite\\fR is given.\n"
        ".SH SUBCOMMANDS\n");
    for (const CliSubcommand* command : kSubcommands)
        page += manSubcommand(*command);
    page += QStringLiteral(".SH \"EXIT STATUS\"\n") + roff(QLatin1String(kCliExitStatus)) + QStringLiteral(".\n");
    page += QStringLiteral(".SH \"SEE ALSO\"\n.BR kelvara (1)\n");
    return page;
}

QString CliBashCompletion()
{
    QStringList names;
    QString cases;
    for (const CliSubcommand* command : kSubcommands) {
        names << QLatin1String(command->name);
        QStringList options;
        forEachOption(*command, [&](const CliOption& option) { options << QLatin1String(option.name); });
        cases += QStringLiteral("        %1) options=\"%2\" ;;\n").arg(QLatin1String(command->name), options.join(u' '));
    }
    return QStringLiteral(
               "# bash completion for kelvara-cli (generated by kelvara-cli --bash-completion)\n"
               "_kelvara_cli()\n"
               "{\n"
               "    local current=${COMP_WORDS[COMP_CWORD]} options=\"\"\n"
               "    if [[ $COMP_CWORD -eq 1 ]]; then\n"
               "        COMPREPLY=($(compgen -W \"help --help --version %1\" -- \"$current\"))\n"
               "        return\n"
               "    fi\n"
               "    case ${COMP_WORDS[1]} in\n"
               "        help) [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W \"%1\" -- \"$current\")); return ;;\n"
               "%2"
               "    esac\n"
               "    if [[ $current == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$options\" -- \"$current\"))\n"
               "    fi\n"
               "}\n"
               "complete -o default -F _kelvara_cli kelvara-cli\n")
        .arg(names.join(u' '), cases);
}
