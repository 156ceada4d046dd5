#include "gif/gif_transition.h"

#include "gif/compose_gif_frame.h"
#include "gif/gif_project.h"

#include <QPoint>

void GenerateGifTransition(const QImage& a, const QImage& b, const QColor& background,
                           const std::function<GifTransitionKind()>& kind,
                           const std::function<bool(int i, const QImage& frame)>& frame)
{
    RenderGifTransition(a, b, background, 1, kGifTransitionFrames, kind, frame);
}

int AddGifTransition(GifProject& project, int current, const std::function<GifTransitionKind()>& kind,
                     const ProgressReport& report)
{
    if (current < 0 || current >= project.count() - 1 || project.globalSize.isEmpty())
        return 0;
    ReportProgress(report, 0, kGifTransitionProgress);
    // Like the page's one work picture, a missing frame file leaves the
    // picture read before it in place.
    QImage held;
    const auto compose = [&](int k) {
        if (std::optional<QImage> picture = project.framePicture(k))
            held = std::move(*picture);
        return ComposeGifFrame(project.globalSize, held, project.background,
                               QPoint(project.OffX.at(size_t(k)), project.OffY.at(size_t(k))));
    };
    const QImage a = compose(current);
    const QImage b = compose(current + 1);

    // The report lets window events run; should one of them add or remove
    // frames, the positions computed here no longer hold and the run ends.
    const int countBefore = project.count();
    int added = 0;
    GenerateGifTransition(a, b, project.background, kind, [&](int i, const QImage& frame) {
        const bool goOn = ReportProgress(report, i + 1, kGifTransitionProgress);
        if (project.count() != countBefore + added)
            return false;
        project.insertFrame(current + i, project.storeFrameFile(frame));
        ++added;
        return goOn;
    });
    ReportProgress(report, kGifTransitionProgress, kGifTransitionProgress);
    return added;
}
