// Every kelvara-cli subcommand that opens a file, given each hostile file
// its extension invites: one message that names the file, exit status 1,
// no crash, no hang, no library's own words.
#include "hostile_files.h"
#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Words that only a library's insides or a lost cause would print.
constexpr const char* kForeignWords[] = {"@ error/", "Unknown error", "Failed to read from given file", "bad_alloc",
                                         "terminate called", "Assertion", "std::"};

struct Use {
    const char* subcommand;
    QStringList extensions;
    QStringList arguments;   // "{in}" is the hostile file; "{out}" the output folder
    bool decodes = true;     // false: copies the stream, whatever size the headers claim
};

void expectOneClearMessage(const test::ToolResult& result, const hostile::File& file, const Use& use,
                           const QString& what)
{
    const std::string context = what.toStdString() + ": " + result.output.toStdString();
    // A file cut short after a whole picture may still give that picture,
    // and a stream copy never looks at the picture size.
    const bool mayWork = file.kind == hostile::Kind::Truncated
                         || (file.kind == hostile::Kind::HugeDimensions && !use.decodes);
    if (mayWork && result.exitCode == 0)
        return;
    EXPECT_EQ(result.exitCode, 1) << context;
    EXPECT_TRUE(result.output.contains(file.path.toUtf8())) << context;
    for (const char* words : kForeignWords)
        EXPECT_FALSE(result.output.contains(words)) << context;
}

TEST(HostileFiles, EverySubcommandNamesTheFileAndNeverCrashes)
{
    const test::ScratchDir scratch;
    const QString good = scratch.file(QStringLiteral("good.bmp"));
    ASSERT_TRUE(test::patternImage(16, 12).save(good));
    const Use uses[] = {
        {"edit", {"bmp", "png", "gif"}, {"{in}", "--op", "negative", "--out-dir", "{out}"}},
        {"gif", {"bmp", "png", "gif"}, {"{in}", "--out", "{out}/a.gif"}},
        {"gif-split", {"gif"}, {"{in}", "--out-dir", "{out}"}},
        {"gif-transition", {"bmp", "png"}, {"{in}", good, "--kind", "0", "--out-dir", "{out}"}},
        {"transition", {"bmp", "png"}, {good, "{in}", "--kind", "1", "--steps", "1", "--out-dir", "{out}"}},
        {"avi", {"bmp", "png"}, {"{in}", "--out", "{out}/a.avi", "--size", "32x24"}},
        {"grab", {"avi"}, {"{in}", "--out-dir", "{out}", "--in", "0", "--out", "0.2", "--every", "0.1"}},
        {"split-avi", {"avi"}, {"{in}", "--video", "{out}/v.avi", "--audio", "{out}/a.wav"}, false},
    };
    int run = 0;
    for (const Use& use : uses) {
        for (const QString& extension : use.extensions) {
            const QString folder = scratch.file(QStringLiteral("%1-%2").arg(QLatin1String(use.subcommand), extension));
            ASSERT_TRUE(QDir().mkpath(folder));
            for (const hostile::File& file : hostile::makeAll(folder, extension)) {
                const QString out = scratch.file(QStringLiteral("out%1").arg(run++));
                ASSERT_TRUE(QDir().mkdir(out));
                QStringList arguments{QLatin1String(use.subcommand)};
                for (QString argument : use.arguments)
                    arguments << argument.replace(QStringLiteral("{in}"), file.path).replace(QStringLiteral("{out}"), out);
                const test::ToolResult result = test::runTool(test::cliPath(), arguments, 60000);
                expectOneClearMessage(result, file, use, arguments.join(u' '));
            }
        }
    }
}

} // namespace
