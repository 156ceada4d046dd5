// Contact sheets of the AVI transition kinds, for looking at them: for every
// family one PNG with a row per kind showing steps 2, 4, 6 and 8 of 8 between
// two distinct test pictures. Not shipped.
//
//   transition_contact_sheet OUT_DIR [WIDTH HEIGHT]
#include "transitions/transition_catalogue.h"
#include "transitions/transition_engine.h"
#include "transitions/transition_kinds.h"
#include "platform/random.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The outgoing picture: cool colours, a grid, a circle at the top left.
QImage outgoingPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(20, 40, 140));
    gradient.setColorAt(1, QColor(40, 160, 200));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 120));
    // Grid lines fall every eighth of the width and every sixth of the height. At 192 x 144 both
    // steps are 24 px: verticals at 0 to 168, horizontals at 0 to 120.
    for (int x = 0; x < size.width(); x += size.width() / 8)
        painter.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += size.height() / 6)
        painter.drawLine(0, y, size.width(), y);
    painter.setBrush(Qt::white);
    // Width and height of the circle's box both use width / 4, so it stays round. At 192 x 144
    // that is 48 px at (19, 14).
    painter.drawEllipse(QRect(size.width() / 10, size.height() / 10, size.width() / 4, size.width() / 4));
    return picture;
}

// The incoming picture: warm colours, a black arrow pointing right and a green
// triangle in the top-left corner, so that moves and mirrors are visible.
QImage incomingPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(250, 200, 40));
    gradient.setColorAt(1, QColor(220, 60, 30));
    painter.fillRect(picture.rect(), gradient);
    const double w = size.width();
    const double h = size.height();
    QPainterPath arrow;
    // The arrow's shaft runs from 20% to 60% of the width, between 45% and 55% of the height. Its
    // head reaches 85% of the width at mid-height.
    arrow.moveTo(0.2 * w, 0.45 * h);
    arrow.lineTo(0.6 * w, 0.45 * h);
    arrow.lineTo(0.6 * w, 0.3 * h);
    arrow.lineTo(0.85 * w, 0.5 * h);
    arrow.lineTo(0.6 * w, 0.7 * h);
    arrow.lineTo(0.6 * w, 0.55 * h);
    arrow.lineTo(0.2 * w, 0.55 * h);
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::black);
    // A triangle along the top and left edges, 30% of each. Its position shows whether a step
    // moved or mirrored the picture.
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(0.3 * w, 0);
    corner.lineTo(0, 0.3 * h);
    corner.closeSubpath();
    painter.fillPath(corner, QColor(30, 160, 60));
    return picture;
}

constexpr int kSteps = 8;
constexpr int kShownSteps[] = {2, 4, 6, 8};
// Width of the left column that holds each kind's label.
constexpr int kLabelWidth = 260;
constexpr int kGap = 6;

std::vector<QImage> renderKind(uint32_t kind, const QImage& outgoing, const QImage& incoming)
{
    TransitionEngine engine;
    engine.Resize(outgoing.width(), outgoing.height());
    engine.BeginTransition(&outgoing, incoming, qRgb(128, 128, 128));
    std::vector<QImage> shown;
    // Every step from 1 to 8 is rendered in order, even the unshown ones, so each shown step finds
    // whatever state the earlier steps left in the engine. copy() keeps a deep copy of the
    // engine's image at that step.
    for (int a = 1; a <= kSteps; ++a) {
        engine.RenderTransitionStep(a, kSteps, kind);
        if (std::find(std::begin(kShownSteps), std::end(kShownSteps), a) != std::end(kShownSteps))
            shown.push_back(engine.TransitionImage.copy());
    }
    return shown;
}

QImage sheet(const std::vector<int>& kinds, const QImage& outgoing, const QImage& incoming)
{
    const QSize cell = outgoing.size();
    const int columns = int(std::size(kShownSteps));
    // At the default size this is 260 + 4 * (192 + 6) = 1052 px wide and rows * 150 + 24 px high.
    // The top 24 px hold the step titles.
    QImage result(kLabelWidth + columns * (cell.width() + kGap), int(kinds.size()) * (cell.height() + kGap) + 24,
                  QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setPen(Qt::black);
    for (int c = 0; c < columns; ++c)
        painter.drawText(kLabelWidth + c * (cell.width() + kGap), 16,
                         QStringLiteral("step %1 of %2").arg(kShownSteps[c]).arg(kSteps));
    for (size_t row = 0; row < kinds.size(); ++row) {
        const int y = 24 + int(row) * (cell.height() + kGap);
        // Inside the label column the text keeps a 4 px margin on each side, wraps, and is centred
        // vertically on its row.
        painter.drawText(QRect(4, y, kLabelWidth - 8, cell.height()), Qt::AlignVCenter | Qt::TextWordWrap,
                         TransitionKindListItem(kinds[row]));
        // A fresh engine for each row, so no kind inherits another's state.
        const std::vector<QImage> shown = renderKind(uint32_t(kinds[row]), outgoing, incoming);
        for (int c = 0; c < columns; ++c)
            painter.drawImage(kLabelWidth + c * (cell.width() + kGap), y, shown[size_t(c)]);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Only the folder, or the folder plus width and height, is accepted. Anything else exits with
    // 1.
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: transition_contact_sheet OUT_DIR [WIDTH HEIGHT]\n");
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QSize size = argc == 4 ? QSize(std::atoi(argv[2]), std::atoi(argv[3])) : QSize(192, 144);
    QDir().mkpath(outDir);
    // Seeded once before all sheets, so runs with the same arguments draw the same random kinds.
    RandomSeed(1);

    // The std::map orders the sheets by family. Kinds within a family stay ascending because they
    // are added in ascending order, starting from 1.
    std::map<TransitionFamily, std::vector<int>> families;
    for (int kind = 1; kind < TransitionKindCount; ++kind)
        families[TransitionCatalogueLookup(uint32_t(kind))->family].push_back(kind);

    const QImage outgoing = outgoingPicture(size);
    const QImage incoming = incomingPicture(size);
    for (const auto& [family, kinds] : families) {
        // Each run of characters other than lowercase letters and digits becomes a single
        // underscore.
        const QString name = TransitionFamilyName(family).replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                                                  QStringLiteral("_"));
        // The file name starts with the family's first kind, padded to three digits; for kind 7
        // and the name wipes it is OUT_DIR/007_wipes.png. This lists the files in kind order.
        const QString path = QStringLiteral("%1/%2_%3.png").arg(outDir).arg(kinds.front(), 3, 10, QLatin1Char('0')).arg(name);
        // Stops at the first sheet that cannot be saved. Sheets already written stay.
        if (!sheet(kinds, outgoing, incoming).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
