// "Write AVI" (the window and kelvara-cli alike) refuses, before anything is
// written, a target that is one of the show's own pictures under any name,
// or that is not a regular file; the pictures and the target stay as they
// were and no temporary file is made.
#include "avi/avi_composition.h"
#include "avi/avi_writer.h"
#include "avi/slide_show_sinks.h"
#include "platform/error.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AviShowTarget, APictureOfTheShowOrSomethingNotAFileIsRefused)
{
    test::ScratchDir dir;
    std::vector<Slide> slides;
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.file(QStringLiteral("slide%1.png").arg(i));
        ASSERT_TRUE(test::patternImage(123, 77, quint32(i + 1)).save(path));
        slides.push_back(Slide{path, 123, 77, 1, 2, 1});
    }
    const QString link = dir.file(QStringLiteral("link.avi"));
    ASSERT_EQ(::symlink(QFile::encodeName(slides[1].SlideFileName).constData(), QFile::encodeName(link).constData()), 0);
    const QString fifo = dir.file(QStringLiteral("pipe.avi"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* name;
        QString target;
        QString error;
    } cases[] = {
        {"a slide", slides[0].SlideFileName,
         slides[0].SlideFileName + QStringLiteral(": the same file as the input ") + slides[0].SlideFileName},
        {"a link to a slide", link, link + QStringLiteral(": the same file as the input ") + slides[1].SlideFileName},
        {"a FIFO", fifo, fifo + QStringLiteral(": not a regular file")},
    };
    const QByteArray first = test::fileContent(slides[0].SlideFileName);
    const QByteArray second = test::fileContent(slides[1].SlideFileName);
    const QStringList before = entries(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AviCompositionSettings settings;
        settings.Width = 123;
        settings.Height = 77;
        settings.FpsText = "10";
        settings.FileName = c.target;
        AviWriter writer;
        AviWriterSink sink(writer, true);
        EXPECT_EQ(test::errorOf([&] { WriteSlideShow(slides, settings, sink, {}); }), c.error);
        EXPECT_EQ(test::fileContent(slides[0].SlideFileName), first);
        EXPECT_EQ(test::fileContent(slides[1].SlideFileName), second);
        EXPECT_EQ(entries(dir.path()), before);
    }
}
