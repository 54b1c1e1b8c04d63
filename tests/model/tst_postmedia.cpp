#include "Fixtures.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/AheadExport.h"
#include "app/PublishStore.h"
#include "history/HistoryEntry.h"

#include <QGuiApplication>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QString picture(const QString &name, int hue)
{
    QImage image(48, 36, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 180, 200));
    return test::imageFixture(name, image);
}

QList<QUrl> pictures(int count, const QString &stem = u"medium"_s)
{
    QList<QUrl> urls;
    for (int n = 1; n <= count; ++n)
        urls.append(QUrl::fromLocalFile(picture(u"%1-%2.png"_s.arg(stem).arg(n), n * 29)));
    return urls;
}

QStringList names(const PublishStore &store)
{
    QStringList list;
    for (const MediaItem &m : store.mediaList())
        list.append(m.url.fileName());
    return list;
}

} // namespace

// The post's media in the store: several read at once in their order, what cannot be taken named,
// each medium with its own crop, reordered and removed with the selection kept on the same medium.
class TestPostMedia : public QObject
{
    Q_OBJECT

    test::RecordingDesktop desktop;
    std::unique_ptr<PublishStore> store;

    void waitForLoad(int count)
    {
        QTRY_COMPARE_WITH_TIMEOUT(store->mediaList().size(), count, 20000);
        QTest::qWait(50); // a status after the last medium
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        desktop = {};
        PublishStore::Services services;
        services.desktop = &desktop;
        store = std::make_unique<PublishStore>(services);
        store->aheadExport().setEnabled(false);
        // The starting customer's reel takes one video; a post takes several.
        store->setPostType(PostType::post);
    }

    void cleanup() { store.reset(); }

    // What a load of several files makes of them: the readable ones in their order, the others named.
    void severalAtOnce_data()
    {
        QTest::addColumn<QStringList>("files"); // "bad" a damaged picture, "again" medium-1 once more,
                                                // "song" a sound
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QString>("status");
        QTest::newRow("five in order")
            << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}
            << QStringList{u"medium-1.png"_s, u"medium-2.png"_s, u"medium-3.png"_s, u"medium-4.png"_s,
                           u"medium-5.png"_s}
            << u"5 Medien geladen. Ausschnitt je Medium im Rahmen verschieben."_s;
        QTest::newRow("a damaged one among five")
            << QStringList{u"1"_s, u"2"_s, u"bad"_s, u"4"_s, u"5"_s}
            << QStringList{u"medium-1.png"_s, u"medium-2.png"_s, u"medium-4.png"_s, u"medium-5.png"_s}
            << u"Nicht lesbar und nicht übernommen: „kaputt.jpg“."_s;
        QTest::newRow("the same file twice")
            << QStringList{u"1"_s, u"2"_s, u"again"_s}
            << QStringList{u"medium-1.png"_s, u"medium-2.png"_s}
            << u"Schon im Beitrag, nicht noch einmal übernommen: „medium-1.png“."_s;
        QTest::newRow("a sound among pictures")
            << QStringList{u"song"_s, u"1"_s}
            << QStringList{u"medium-1.png"_s}
            << u"Dieses Format geht nicht: „lied.txt“. Bitte Videos oder Bilder nehmen."_s;
    }

    void severalAtOnce()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, loaded);
        QFETCH(QString, status);
        const QList<QUrl> five = pictures(5);
        QList<QUrl> urls;
        for (const QString &f : std::as_const(files)) {
            if (f == u"bad"_s)
                urls.append(QUrl::fromLocalFile(test::fileFixture(u"kaputt.jpg"_s, QByteArray(700, 'x'))));
            else if (f == u"again"_s)
                urls.append(five.first());
            else if (f == u"song"_s)
                urls.append(QUrl::fromLocalFile(test::fileFixture(u"lied.txt"_s, "la la")));
            else
                urls.append(five.at(f.toInt() - 1));
        }
        store->load(urls);
        waitForLoad(int(loaded.size()));
        QTRY_COMPARE(store->status(), status);
        QCOMPARE(names(*store), loaded);
        QCOMPARE(store->selectedMedium(), 0);
        QCOMPARE(store->media()->url.fileName(), loaded.first());
    }

    // No network takes more than 35 media in one post (TikTok's photo posts); with Instagram alone
    // the post takes 10. A 36th is left out and said so.
    void asManyAsTheChosenNetworksTake_data()
    {
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("taken");
        QTest::newRow("every network, 36 offered") << QList<Channel>{} << 36 << 35;
        QTest::newRow("instagram, 11 offered") << QList<Channel>{Channel::instagram} << 11 << 10;
        QTest::newRow("instagram, 10 offered") << QList<Channel>{Channel::instagram} << 10 << 10;
        QTest::newRow("instagram, 12 offered") << QList<Channel>{Channel::instagram} << 12 << 10;
    }

    void asManyAsTheChosenNetworksTake()
    {
        QFETCH(QList<Channel>, channels);
        QFETCH(int, offered);
        QFETCH(int, taken);
        if (!channels.isEmpty())
            store->setChannels(ChannelSet(channels.cbegin(), channels.cend()));
        QCOMPARE(store->mostMedia(), taken == 10 ? 10 : 35);
        store->load(pictures(offered, u"many"_s));
        waitForLoad(taken);
        QTRY_VERIFY(!store->status().contains(u"geladen …"_s));
        const int left = offered - taken;
        if (left > 0)
            QTRY_COMPARE(store->status(), u"Mehr als %1 Medien nimmt kein gewähltes Netzwerk; %2."_s.arg(taken).arg(
                                              left == 1 ? u"1 blieb draußen"_s : u"%1 blieben draußen"_s.arg(left)));
        QCOMPARE(store->mediaList().size(), taken);
    }

    // Each medium keeps its own focus; moving and removing keep the selection on the same medium, and
    // the post's value follows the order.
    void orderSelectionAndFocus()
    {
        store->load(pictures(4));
        waitForLoad(4);
        store->setFocus({0.2, 0.8});
        store->selectMedium(2);
        QCOMPARE(store->focus(), QPointF(0.5, 0.5));
        store->setFocus({0.9, 0.1});
        store->selectMedium(0);
        QCOMPARE(store->focus(), QPointF(0.2, 0.8));

        store->selectMedium(2);
        store->moveMedium(2, 0); // the selected one to the front
        QCOMPARE(names(*store), (QStringList{u"medium-3.png"_s, u"medium-1.png"_s, u"medium-2.png"_s,
                                             u"medium-4.png"_s}));
        QCOMPARE(store->selectedMedium(), 0);
        store->moveMedium(3, 1); // another one past it: the selection stays on medium-3
        QCOMPARE(store->selectedMedium(), 0);
        QCOMPARE(store->media()->url.fileName(), u"medium-3.png"_s);
        store->moveMedium(0, 9); // out of range: nothing
        QCOMPARE(store->mediaList().size(), 4);

        const Composition post = store->composition();
        QCOMPARE(post.media.size(), 4);
        QCOMPARE(post.media.first().focus, QPointF(0.9, 0.1));
        QCOMPARE(post.media.at(2).focus, QPointF(0.2, 0.8));

        store->removeMedium(0); // the selected one: the next takes its place on the stage
        QCOMPARE(store->selectedMedium(), 0);
        QCOMPARE(store->media()->url.fileName(), u"medium-4.png"_s);
        store->selectMedium(2);
        store->removeMedium(2); // the last: the one before it
        QCOMPARE(store->media()->url.fileName(), u"medium-1.png"_s);
        store->removeMedium(0);
        store->removeMedium(0);
        QVERIFY(!store->media());
        QCOMPARE(store->selectedMedium(), -1);
    }

    // A recorded post comes back with every medium whose file is still there, each with its own
    // focus, in its order; the missing ones are named.
    void reuseBringsBackEveryMediumThatIsThere()
    {
        const QList<QUrl> files = pictures(3, u"reuse"_s);
        Composition post;
        post.caption = u"Vom Markt"_s;
        post.channels = {Channel::instagram};
        post.postType = PostType::post;
        post.ratio = Ratio::feed;
        for (qsizetype i = 0; i < files.size(); ++i) {
            MediaItem m;
            m.url = files.at(i);
            m.focus = {0.1 * double(i + 1), 0.5};
            post.media.append(m);
        }
        MediaItem gone;
        gone.url = QUrl::fromLocalFile(u"/nirgends/weg.jpg"_s);
        post.media.insert(1, gone);
        HistoryEntry entry;
        entry.setContent(post);

        store->reuse(entry);
        waitForLoad(3);
        QCOMPARE(names(*store), (QStringList{u"reuse-1.png"_s, u"reuse-2.png"_s, u"reuse-3.png"_s}));
        QCOMPARE(store->mediaList().at(2).focus, QPointF(0.3, 0.5));
        QCOMPARE(store->focus(), QPointF(0.1, 0.5));
        QCOMPARE(store->status(), u"Beitrag übernommen; die Datei „weg.jpg“ fehlt."_s);
    }

    // Added media go after the post's own; a new load replaces them all.
    void addingAndReplacing()
    {
        store->load(pictures(2));
        waitForLoad(2);
        store->load(pictures(2, u"more"_s), true);
        waitForLoad(4);
        QCOMPARE(names(*store), (QStringList{u"medium-1.png"_s, u"medium-2.png"_s, u"more-1.png"_s,
                                             u"more-2.png"_s}));
        QCOMPARE(store->selectedMedium(), 0);
        store->load(pictures(1, u"other"_s).first());
        waitForLoad(1);
        QCOMPARE(names(*store), QStringList{u"other-1.png"_s});
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QGuiApplication app(argc, argv);
    TestPostMedia test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_postmedia.moc"
