// Parsing a large customer template: 10 MB of blocks, and one 1 MB line. Target: well under a second.
#include "import/ProfileImport.h"

#include <benchmark/benchmark.h>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QString tenMegabytes()
{
    const QString block = u"Kunde: Café Nord\nKanäle: Instagram, TikTok; X / fb\nArt: Reel\nFormat: 9x16\n"
                          u"Musik: Eigene Musik\nText: Grüße vom Set 🎬 heute Abend\nzweite Zeile\n\n"
                          u"Hashtags: #a #b\n#c\nPasswort: geheim\n# Notiz\n---\n"_s;
    QString text;
    text.reserve(10 * 1024 * 1024 / 2);
    while (text.size() * 2 < 10 * 1024 * 1024)
        text += block;
    return text;
}

void parseTenMegabytes(benchmark::State &state)
{
    const QString text = tenMegabytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfileImport::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void parseOneLongLine(benchmark::State &state)
{
    const QString text = u"Kunde: A\nText: "_s + QString(1 << 20, u'a') + u"\n"_s + QString(1 << 20, u':');
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfileImport::parse(text));
}

} // namespace

BENCHMARK(parseTenMegabytes)->Unit(benchmark::kMillisecond);
BENCHMARK(parseOneLongLine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
