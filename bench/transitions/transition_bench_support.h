#pragma once
// What the transition benchmarks share: their test pictures and a main that
// runs them headless.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <functional>

// A picture with a diagonal gradient from one colour to another; its content
// does not change the cost of a step, only the step's geometry does.
inline QImage DiagonalGradient(QSize size, QRgb from, QRgb to)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(from));
    gradient.setColorAt(1, QColor(to));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Drawing needs a GUI application even without a display: registers the
// benchmarks under an offscreen one and runs them.
inline int RunTransitionBenchmarks(int argc, char** argv, const std::function<void()>& registerAll)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
