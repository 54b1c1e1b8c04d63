// Cost of one frame of the publish button's particle layer: computing the dots, and drawing them
// (with their glows, and with the button's shadow) into an image the size of the layer over a
// 540-wide button, at scale 1 and 2. A frame is due every 33 ms; it should take well under 1 ms.

#include "ui/motion/ParticleFrame.h"
#include "ui/motion/ParticlePainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace lumen;

namespace {

const QSizeF layerSize(600, 124);

// t = 100 with a burst that has just started: 26 rising dots (hovered) and all 40 burst dots.
ParticleFrame::Input fullFrame()
{
    ParticleFrame::Input input;
    input.layerSize = layerSize;
    input.t = 100;
    input.hover = true;
    input.burstStart = 100;
    return input;
}

void computeFrame(benchmark::State &state)
{
    ParticleFrame::Input input = fullFrame();
    for (auto _ : state) {
        input.t += 1e-9; // a fresh frame each time
        ParticleFrame frame = ParticleFrame::compute(input);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["dots"] = ParticleFrame::compute(fullFrame()).size();
}
BENCHMARK(computeFrame);

void paintFrame(benchmark::State &state, bool withShadow)
{
    const qreal dpr = qreal(state.range(0));
    QImage image((layerSize * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    ParticlePainter painter;
    const ParticleFrame frame = ParticleFrame::compute(fullFrame());
    const QRectF button(30, 40, layerSize.width() - 60, ParticleFrame::buttonHeight);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        if (withShadow)
            painter.paintButtonShadow(p, button, 0.5, 1);
        painter.paintDots(p, frame);
        p.end();
        benchmark::ClobberMemory();
    }
    state.counters["dots"] = frame.size();
}

void paintDots(benchmark::State &state)
{
    paintFrame(state, false);
}
void paintDotsAndShadow(benchmark::State &state)
{
    paintFrame(state, true);
}
BENCHMARK(paintDots)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(paintDotsAndShadow)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
