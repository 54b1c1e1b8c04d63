#include "PublishFixture.h"
#include "TestEnvironment.h"

#include "ui/controls/ControlsAccessibility.h"
#include "ui/motion/ParticleButton.h"
#include "ui/publish/ActionRow.h"
#include "ui/publish/LauncherProgress.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/publish/LinkButton.h"
#include "ui/publish/NotesView.h"
#include "ui/publish/ProgressStrip.h"
#include "ui/publish/RunNotification.h"
#include "ui/publish/StatusLine.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const QString noChannel = u"Wähl mindestens einen passenden Kanal."_s;
const QString nothingToPost = u"Füg zuerst einen Text oder ein Medium ein."_s;
const QString clearNotes = u"Bitte zuerst die gelben Hinweise klären."_s;

using Media = std::optional<MediaItem::Kind>;

PostResult result(bool ok)
{
    return PostResult{QUuid::createUuid(), u"Instagram"_s, ok, ok ? u"Gepostet"_s : u"Fehler"_s};
}

} // namespace

Q_DECLARE_METATYPE(std::optional<double>)

class TestActionRow : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PublishFixture> f;
    std::unique_ptr<QWidget> column;

    void compose(const QList<Channel> &channels, PostType type, const QString &caption, Media media)
    {
        f->store->setChannels(ChannelSet(channels.cbegin(), channels.cend()));
        f->store->setPostType(type);
        f->store->setCaption(caption);
        f->store->setMedia(media ? std::optional(test::PublishFixture::medium(*media)) : std::nullopt);
        // A format Instagram's feed takes for a picture (4:5 to 1.91:1).
        f->store->setRatio(Ratio::feed);
    }

    // The views of the column, in a shown window, as the main window holds them.
    template<typename View> View *place()
    {
        column = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(column.get());
        auto *view = new View(*f->store);
        layout->addWidget(view);
        column->resize(420, 300);
        column->show();
        return view;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<test::PublishFixture>(); }
    void cleanup()
    {
        column.reset();
        f.reset();
    }

    void tryPostChecksInOrder_data()
    {
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<PostType>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Media>("media");
        QTest::addColumn<QString>("status"); // empty: the confirmation opens

        QTest::newRow("nothing chosen")
            << QList<Channel>{} << PostType::post << u"Hallo"_s << Media{} << noChannel;
        QTest::newRow("every channel skipped")
            << QList<Channel>{Channel::tiktok, Channel::x} << PostType::story << u"Hallo"_s
            << Media(MediaItem::Kind::image) << noChannel;
        QTest::newRow("line breaks only, no medium, with notes")
            << QList<Channel>{Channel::instagram} << PostType::post << u"\n \n\t"_s << Media{}
            << nothingToPost;
        QTest::newRow("notes") << QList<Channel>{Channel::youtube} << PostType::post << u"Hallo"_s << Media{}
                               << clearNotes;
        QTest::newRow("text alone") << QList<Channel>{Channel::x} << PostType::post << u"Hallo"_s << Media{}
                                    << QString();
        QTest::newRow("spaces with an image") << QList<Channel>{Channel::instagram} << PostType::post
                                              << u"   "_s << Media(MediaItem::Kind::image) << QString();
    }

    void tryPostChecksInOrder()
    {
        QFETCH(QList<Channel>, channels);
        QFETCH(PostType, type);
        QFETCH(QString, caption);
        QFETCH(Media, media);
        QFETCH(QString, status);
        compose(channels, type, caption, media);
        ActionRow row(*f->store);

        // What observers see, in order: the text, then the kind, then the sound.
        QStringList events;
        connect(f->store.get(), &PublishStore::statusChanged, this,
                [&] { events << u"text:"_s + f->store->status() + u"/"_s + f->desktop.sounds.join(u','); });
        connect(f->store.get(), &PublishStore::statusKindChanged, this,
                [&] { events << u"kind/"_s + f->desktop.sounds.join(u','); });
        row.postButton()->click();

        if (status.isEmpty()) {
            QVERIFY(f->store->showConfirm());
            QVERIFY(events.isEmpty());
            QVERIFY(f->desktop.sounds.isEmpty());
        } else {
            QCOMPARE(events, (QStringList{u"text:"_s + status + u"/"_s, u"kind/"_s}));
            QCOMPARE(f->store->statusKind(), PublishStore::StatusKind::error);
            QCOMPARE(f->desktop.sounds, QStringList{u"Basso"_s});
            QVERIFY(!f->store->showConfirm());
        }
    }

    void previewButton_data()
    {
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<PostType>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("nothing chosen") << QList<Channel>{} << PostType::post << false;
        QTest::newRow("every channel skipped") << QList<Channel>{Channel::tiktok} << PostType::story << false;
        QTest::newRow("with notes") << QList<Channel>{Channel::youtube} << PostType::post << true;
    }

    void previewButton()
    {
        QFETCH(QList<Channel>, channels);
        QFETCH(PostType, type);
        QFETCH(bool, opens);
        compose(channels, type, u"Hallo"_s, {});
        ActionRow *row = place<ActionRow>();
        QCOMPARE(row->previewButton()->text(), u"Vorschau"_s);
        QCOMPARE(row->previewButton()->size(), QSize(ActionRow::previewWidth, ActionRow::buttonHeight));

        const QString before = f->store->status();
        QTest::mouseClick(row->previewButton(), Qt::LeftButton);
        QCOMPARE(f->store->showPreview(), opens);
        QCOMPARE(f->store->status(), opens ? before : noChannel);
        QCOMPARE(f->store->statusKind(),
                 opens ? PublishStore::StatusKind::info : PublishStore::StatusKind::error);
        QVERIFY(f->desktop.sounds.isEmpty());
    }

    void publishButtonFollowsTheStore()
    {
        compose({Channel::x, Channel::threads}, PostType::post, u"Hallo"_s, {});
        ActionRow row(*f->store);
        QCOMPARE(row.postButton()->title(), f->store->postButtonTitle());
        f->store->setChannels({Channel::x});
        QCOMPARE(row.postButton()->title(), f->store->postButtonTitle());

        f->store->setBusy(true);
        QVERIFY(row.postButton()->isBusy());
        row.postButton()->click(); // a running publish is not asked for again
        QVERIFY(!f->store->showConfirm());
        f->store->setBusy(false);
        QVERIFY(!row.postButton()->isBusy());

        f->store->setBurst(3);
        QCOMPARE(row.postButton()->burst(), 3);
    }

    void statusColourByKind_data()
    {
        QTest::addColumn<PublishStore::StatusKind>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("error") << PublishStore::StatusKind::error << QColor(T::error);
        QTest::newRow("ok") << PublishStore::StatusKind::ok << QColor(T::lavender);
        QTest::newRow("info") << PublishStore::StatusKind::info << QColor(T::grey);
    }

    void statusColourByKind()
    {
        QFETCH(PublishStore::StatusKind, kind);
        QFETCH(QColor, colour);
        auto *line = place<StatusLine>();
        f->store->report(u"Erste Zeile einer langen Meldung, die im schmalen Fenster umbrechen muss."_s,
                         kind);
        QCOMPARE(line->label()->text(), f->store->status());
        QCOMPARE(line->label()->palette().color(QPalette::WindowText), colour);
        QVERIFY(line->label()->wordWrap());
        QCOMPARE(line->label()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }

    void progressOnlyWhileBusy()
    {
        auto *line = place<StatusLine>();
        ProgressStrip *bar = line->progress();
        QVERIFY(!bar->isVisible());

        f->store->setBusy(true);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->isIndeterminate());
        QVERIFY(bar->isAnimating());

        f->store->setPublishProgress(0.25);
        QCOMPARE(bar->fraction(), std::optional(0.25));
        QVERIFY(!bar->isAnimating());
        QCOMPARE(bar->height(), ProgressStrip::barHeight);

        f->store->setPublishProgress(std::nullopt);
        QVERIFY(bar->isAnimating());
        column->hide(); // nothing to animate in a hidden window
        QVERIFY(!bar->isAnimating());
        column->show();

        f->store->setBusy(false);
        QVERIFY(!bar->isVisible());
        QVERIFY(!bar->isAnimating());
    }

    void notesViewRows()
    {
        compose({Channel::youtube, Channel::instagram}, PostType::post, u"Hallo"_s, {});
        auto *notes = place<NotesView>();
        QVERIFY(f->store->notes().size() >= 2);
        QCOMPARE(notes->shownNotes(), f->store->notes());
        QVERIFY(notes->isVisible());
        for (QLabel *label : notes->findChildren<QLabel *>()) {
            QVERIFY(label->wordWrap());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(T::warn));
        }

        f->store->setMedia(test::PublishFixture::medium(MediaItem::Kind::video));
        QCOMPARE(notes->shownNotes(), f->store->notes());
        QVERIFY(f->store->notes().isEmpty());
        QVERIFY(!notes->isVisible());

        f->store->setMedia(std::nullopt);
        QVERIFY(notes->isVisible());
    }

    // A limit that only informs is a grey row after the notes; a video too long for a network offers
    // to trim it to that network's length, and taking the offer mends the note.
    void notesViewHintsAndTrimOffer()
    {
        MediaItem clip = test::PublishFixture::medium(MediaItem::Kind::video);
        clip.duration = 200;
        compose({Channel::tiktok, Channel::facebook}, PostType::reel, u"#a #b"_s, {});
        f->store->setMedia(clip);
        auto *notes = place<NotesView>();
        QCOMPARE(notes->shownNotes(), QStringList{u"Video ist für Facebook-Reel 110 s zu lang (höchstens 90 s)."_s});
        QCOMPARE(notes->shownHints(), f->store->hints());
        QVERIFY(notes->shownHints().contains(u"TikTok nimmt Videos über 3 min nur bei manchen Konten."_s));
        QStringList greyTexts;
        for (WrappingLabel *label : notes->findChildren<WrappingLabel *>()) {
            if (label->palette().color(QPalette::WindowText) == QColor(T::grey))
                greyTexts.append(label->fullText());
        }
        QCOMPARE(greyTexts, notes->shownHints());
        const QList<LinkButton *> offers = notes->findChildren<LinkButton *>();
        QCOMPARE(offers.size(), 1);
        QCOMPARE(offers.first()->text(), u"Auf 90 s kürzen"_s);
        QTest::mouseClick(offers.first(), Qt::LeftButton);
        QCOMPARE(f->store->media()->trim, (TrimRange{0, 90}));
        QVERIFY(f->store->notes().isEmpty());
        QTRY_VERIFY(notes->findChildren<LinkButton *>().isEmpty());
        // At 90 s TikTok's hint is gone too; a hint alone keeps the view, without blocking.
        QVERIFY(f->store->hints().isEmpty());
        QVERIFY(!notes->isVisible());
        f->store->setChannels({Channel::instagram});
        f->store->setCaption(u"#a #b #c #d #e #f"_s);
        QCOMPARE(notes->shownHints(), QStringList{u"Instagram zeigt höchstens 5 Hashtags."_s});
        QVERIFY(notes->isVisible());
        QVERIFY(f->store->notes().isEmpty());
    }

    // Typing changes a length note's number with every key: its row takes the new words in place
    // (same label, same colour); a note that goes away takes its row along.
    void notesViewRowsFollowTyping()
    {
        compose({Channel::threads}, PostType::post, QString(510, u'a'), MediaItem::Kind::video);
        auto *notes = place<NotesView>();
        QCOMPARE(notes->shownNotes(), QStringList{u"Text ist für Threads 10 Zeichen zu lang."_s});
        WrappingLabel *row = notes->findChildren<WrappingLabel *>().value(0);
        QVERIFY(row);
        f->store->setCaption(QString(511, u'a'));
        QCOMPARE(notes->shownNotes(), QStringList{u"Text ist für Threads 11 Zeichen zu lang."_s});
        QCOMPARE(notes->findChildren<WrappingLabel *>(), QList<WrappingLabel *>{row});
        QCOMPARE(row->fullText(), u"Text ist für Threads 11 Zeichen zu lang."_s);
        QCOMPARE(row->palette().color(QPalette::WindowText), QColor(T::warn));
        f->store->setCaption(u"Passt"_s);
        QVERIFY(notes->shownNotes().isEmpty());
        QTRY_VERIFY(notes->findChildren<WrappingLabel *>().isEmpty());
    }

    void notesViewMadeBeforeItsPlace()
    {
        compose({Channel::youtube}, PostType::post, u"Hallo"_s, {});
        auto *notes = new NotesView(*f->store);
        QVERIFY(!notes->isWindow() || !notes->isVisible()); // never a window of its own
        column = std::make_unique<QWidget>();
        (new QVBoxLayout(column.get()))->addWidget(notes);
        column->show();
        QVERIFY(notes->isVisible());
    }

    void notificationTexts_data()
    {
        QTest::addColumn<QList<PostResult>>("results");
        QTest::addColumn<When>("when");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::newRow("one ok") << QList{result(true)} << When::now << u"Beitrag veröffentlicht"_s
                                << u"1 Kanal erfolgreich, 0 fehlgeschlagen"_s;
        QTest::newRow("planned") << QList{result(true), result(true)} << When::later
                                 << u"Beitrag eingeplant"_s << u"2 Kanäle erfolgreich, 0 fehlgeschlagen"_s;
        QTest::newRow("one failed") << QList{result(true), result(false), result(true)} << When::now
                                    << u"Nicht alles hat geklappt"_s
                                    << u"2 Kanäle erfolgreich, 1 fehlgeschlagen"_s;
        QTest::newRow("all failed") << QList{result(false)} << When::later << u"Nicht alles hat geklappt"_s
                                    << u"0 Kanäle erfolgreich, 1 fehlgeschlagen"_s;
    }

    void notificationTexts()
    {
        QFETCH(QList<PostResult>, results);
        QFETCH(When, when);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QCOMPARE(RunNotification::summary(results, when), summary);
        QCOMPARE(RunNotification::body(results), body);
    }

    void launcherProperties_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<QVariantMap>("properties");
        const QVariantMap hidden{{u"progress-visible"_s, false}};
        QTest::newRow("idle") << false << std::optional<double>() << hidden;
        QTest::newRow("idle with a stale fraction") << false << std::optional(0.5) << hidden;
        QTest::newRow("unknown length") << true << std::optional<double>() << hidden;
        QTest::newRow("exporting") << true << std::optional(0.423)
                                   << QVariantMap{{u"progress"_s, 0.42}, {u"progress-visible"_s, true}};
    }

    void launcherProperties()
    {
        QFETCH(bool, busy);
        QFETCH(std::optional<double>, progress);
        QFETCH(QVariantMap, properties);
        QCOMPARE(LauncherProgress::properties(busy, progress), properties);
    }

    void withoutABusNothingHappens()
    {
        const QDBusConnection none(u"no bus"_s);
        QWidget window;
        RunNotification notification(*f->store, &window, none);
        LauncherProgress launcher(*f->store, none);
        QSignalSpy sent(&notification, &RunNotification::sent);
        f->store->setBusy(true);
        f->store->setPublishProgress(0.5);
        f->store->setLastResults({result(true)});
        f->store->setBusy(false);
        QCOMPARE(sent.count(), 0);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    controls::installAccessibility();
    TestActionRow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_actionrow.moc"
