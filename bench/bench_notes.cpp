// The warnings, hints, targets, button title and caption counters are read on every redraw of the
// window; each network's limits are checked there. Target: well under 0.2 ms for a 5,000-character
// caption with every channel chosen. A keystroke also counts the caption afresh the way each network
// counts it, once.
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

class FixedStore final : public CredentialStore
{
public:
    std::optional<QHash<QString, QString>> readAll() override
    {
        return QHash<QString, QString>{{u"ayrshare.key"_s, u"K"_s}};
    }
    bool write(const QString &, const QString &) override { return true; }
    bool remove(const QString &) override { return true; }
};

// Caption text as people write it: words, umlauts, hashtags, line breaks and, optionally, emoji.
QString caption(qsizetype length, bool emoji)
{
    const QString piece =
        emoji ? u"Grüße vom Set 🎬 #djset #seestadt\n"_s : u"Grüße vom Set #djset #seestadt\n"_s;
    QString text;
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

PublishStore &store()
{
    static PublishStore s(PublishStore::Services{});
    return s;
}

void prepare(benchmark::State &state)
{
    PublishStore &s = store();
    s.setChannels(ChannelSet(EnumCases<Channel>::values.begin(), EnumCases<Channel>::values.end()));
    s.setPostType(PostType::post);
    s.setMedia(MediaItem{QUrl::fromLocalFile(u"/tmp/x.mp4"_s), MediaItem::Kind::video, {}, {1080, 1920}, 30});
    s.setConnected(QSet<QString>{u"instagram"_s, u"twitter"_s});
    s.setCaption(caption(state.range(0), state.range(1) != 0));
}

void redraw(benchmark::State &state)
{
    prepare(state);
    const PublishStore &s = store();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.notes());
        benchmark::DoNotOptimize(s.hints());
        benchmark::DoNotOptimize(s.targets());
        benchmark::DoNotOptimize(s.postButtonTitle());
        // The text section: the length people see and each target's own count against its limit.
        benchmark::DoNotOptimize(s.captionCounts().graphemes);
        for (Channel c : s.targets())
            benchmark::DoNotOptimize(s.textCount(c).excess());
    }
}

// A keystroke: the caption changes, so every network's count is worked out afresh once, then the
// redraw reads the notes, hints and counters as above.
void keystroke(benchmark::State &state)
{
    prepare(state);
    PublishStore &s = store();
    const QString base = s.caption();
    int i = 0;
    for (auto _ : state) {
        s.setCaption(base + QChar(u'a' + (i++ % 26)));
        benchmark::DoNotOptimize(s.notes());
        benchmark::DoNotOptimize(s.hints());
        for (Channel c : s.targets())
            benchmark::DoNotOptimize(s.textCount(c).excess());
    }
}

void notesOnly(benchmark::State &state)
{
    prepare(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(store().notes());
}

} // namespace

BENCHMARK(redraw)
    ->ArgNames({"chars", "emoji"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({63206, 0})
    ->Args({63206, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(keystroke)
    ->ArgNames({"chars", "emoji"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({63206, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(notesOnly)
    ->ArgNames({"chars", "emoji"})
    ->Args({5000, 1})
    ->Args({63206, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Never touch the user's own customer file or settings.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    Secrets::install(std::make_shared<FixedStore>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
